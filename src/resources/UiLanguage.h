#pragma once

#include <functional>

namespace quarrow {

// The languages the programs' texts come in. English is the language of the source texts and
// the one used whenever the session asks for any other.
enum class UiLanguage { English, French };

// Reads one environment variable: its value, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The language a session asks for, in the order gettext reads it: the colon list in LANGUAGE
// (its first entry in a language we have), unless the locale for messages is the C locale;
// otherwise the locale itself, from LC_ALL, LC_MESSAGES, then LANG (the first one set and not
// empty). "C", "POSIX" and "C.<codeset>" are the C locale, as is a session with none of them.
[[nodiscard]] UiLanguage ChooseUiLanguage(const EnvironmentLookup& variable);
// The same, from this process's environment.
[[nodiscard]] UiLanguage SessionUiLanguage();

// "en" or "fr".
[[nodiscard]] const char* LanguageCode(UiLanguage language);

// The language the program shows its texts in (sizes among them). English until a program
// sets it, which it does once at start from the session; any thread may read it.
[[nodiscard]] UiLanguage CurrentUiLanguage();
void SetUiLanguage(UiLanguage language);

} // namespace quarrow
