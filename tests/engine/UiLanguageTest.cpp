#include "resources/UiLanguage.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace quarrow {
namespace {

// A session's environment: only the variables named are set.
using Environment = std::map<std::string, std::string>;

UiLanguage ChooseFrom(const Environment& environment) {
    return ChooseUiLanguage([&environment](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    });
}

TEST(UiLanguage, FollowsTheSessionAsGettextDoes) {
    const UiLanguage en = UiLanguage::English;
    const UiLanguage fr = UiLanguage::French;
    const struct {
        Environment environment;
        UiLanguage expected;
    } cases[] = {
        {{}, en},
        {{{"LANG", "fr_FR.UTF-8"}}, fr},
        {{{"LANG", "fr_CA"}}, fr},
        {{{"LANG", "fr"}}, fr},
        {{{"LANG", "en_US.UTF-8"}}, en},
        {{{"LANG", "de_DE.UTF-8"}}, en},
        {{{"LANG", "C"}}, en},
        {{{"LANG", "frisian"}}, en},
        // LC_ALL over LC_MESSAGES over LANG; an empty one counts as unset.
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, en},
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "C"}}, fr},
        {{{"LC_MESSAGES", "fr_BE.UTF-8@euro"}, {"LANG", "en_US.UTF-8"}}, fr},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "fr_FR.UTF-8"}}, fr},
        // LANGUAGE: the first entry we have texts in, over the locale.
        {{{"LANGUAGE", "fr:en"}, {"LANG", "en_US.UTF-8"}}, fr},
        {{{"LANGUAGE", "en:fr"}, {"LANG", "fr_FR.UTF-8"}}, en},
        {{{"LANGUAGE", "de:fr_FR:en"}, {"LANG", "en_US.UTF-8"}}, fr},
        {{{"LANGUAGE", "::fr"}, {"LANG", "en_US.UTF-8"}}, fr},
        {{{"LANGUAGE", "de:es"}, {"LANG", "fr_FR.UTF-8"}}, en},
        {{{"LANGUAGE", ""}, {"LANG", "fr_FR.UTF-8"}}, fr},
        // ... unless the locale for messages is the C locale, which shows the source texts.
        {{{"LANGUAGE", "fr"}}, en},
        {{{"LANGUAGE", "fr"}, {"LANG", "C"}}, en},
        {{{"LANGUAGE", "fr"}, {"LANG", "POSIX"}}, en},
        {{{"LANGUAGE", "fr"}, {"LC_ALL", "C.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, en},
        {{{"LANGUAGE", "fr"}, {"LC_MESSAGES", "C"}, {"LANG", "en_US.UTF-8"}}, en},
    };
    for (const auto& [environment, expected] : cases) {
        std::string shown;
        for (const auto& [name, value] : environment)
            shown += name + "=" + value + " ";
        EXPECT_EQ(LanguageCode(ChooseFrom(environment)), std::string(LanguageCode(expected)))
            << shown;
    }
}

TEST(UiLanguage, SessionReadsTheProcessEnvironment) {
    // ctest runs every test in an English C.UTF-8 session; this one changes it for itself.
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    Environment saved;
    for (const char* name : names)
        if (const char* value = std::getenv(name))
            saved[name] = value;
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::setenv("LANGUAGE", "fr", 1);
    EXPECT_EQ(SessionUiLanguage(), UiLanguage::French);
    ::setenv("LANGUAGE", "en", 1);
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(SessionUiLanguage(), UiLanguage::English);
    for (const char* name : names) {
        const auto found = saved.find(name);
        if (found == saved.end())
            ::unsetenv(name);
        else
            ::setenv(name, found->second.c_str(), 1);
    }
}

} // namespace
} // namespace quarrow
