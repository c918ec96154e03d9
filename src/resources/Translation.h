#pragma once

#include "resources/UiLanguage.h"

#include <string>
#include <string_view>

namespace quarrow {

// The engine and the command line write their messages in English, which logs, saved files and
// the command line's output keep. A program shows a message to its user through Translated,
// which looks the whole message up in the language's table (resources/FrenchMessages.cpp):
// an entry is the English message with %1...%9 where any non-empty text stands (a path, a
// server, a count), and its translation with the same marks. A text standing for a mark is
// translated too when it is itself a message of the table ("The server", an engine reason
// after "cannot list %1: "). An entry of marks and punctuation alone ("%1: %2") applies only
// to a whole message, where one of its texts is such a message. Where the marks can be placed in
// more than one way, the way that translates the most of those texts wins, then the one giving the
// earlier marks the longer texts. A message with no entry is shown as it is, so a new English
// message needs only an entry to be shown translated.
[[nodiscard]] std::string Translated(std::string_view message, UiLanguage language);
// The same in the program's language (CurrentUiLanguage).
[[nodiscard]] std::string Translated(std::string_view message);

// One entry of a language's table.
struct MessageTranslation {
    const char* english;
    const char* translation;
};

// The French table, in the order entries are tried: whole texts and specific forms before the
// general ones ("%1: %2" last).
struct MessageTable {
    const MessageTranslation* entries;
    size_t count;
};
MessageTable FrenchMessages();

} // namespace quarrow
