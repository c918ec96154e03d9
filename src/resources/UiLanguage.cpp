#include "resources/UiLanguage.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace quarrow {
namespace {

std::atomic<UiLanguage> currentLanguage{UiLanguage::English};

// The language part of a locale or LANGUAGE entry: "fr" of "fr_CA.UTF-8@euro".
std::string_view LanguagePart(std::string_view name) {
    return name.substr(0, name.find_first_of("_.@"));
}

bool IsCLocale(std::string_view locale) {
    return locale.empty() || locale == "POSIX" || LanguagePart(locale) == "C";
}

// A language we have texts for; none for every other.
std::optional<UiLanguage> KnownLanguage(std::string_view name) {
    const std::string_view language = LanguagePart(name);
    if (language == "fr")
        return UiLanguage::French;
    if (language == "en")
        return UiLanguage::English;
    return std::nullopt;
}

} // namespace

UiLanguage ChooseUiLanguage(const EnvironmentLookup& variable) {
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = variable(name);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    // As gettext does: a program in the C locale shows its source texts, whatever LANGUAGE
    // asks, since that locale promises plain ASCII output.
    if (IsCLocale(locale))
        return UiLanguage::English;
    const char* list = variable("LANGUAGE");
    if (list != nullptr && *list != '\0') {
        // The first entry we have wins; a list naming none of ours gets the source texts, as
        // gettext gives when it finds no catalogue for any entry.
        std::string_view rest = list;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            if (const auto known = KnownLanguage(rest.substr(0, colon)))
                return *known;
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
        return UiLanguage::English;
    }
    return KnownLanguage(locale).value_or(UiLanguage::English);
}

UiLanguage SessionUiLanguage() {
    return ChooseUiLanguage([](const char* name) -> const char* { return std::getenv(name); });
}

const char* LanguageCode(UiLanguage language) {
    return language == UiLanguage::French ? "fr" : "en";
}

UiLanguage CurrentUiLanguage() {
    return currentLanguage.load(std::memory_order_relaxed);
}

void SetUiLanguage(UiLanguage language) {
    currentLanguage.store(language, std::memory_order_relaxed);
}

} // namespace quarrow
