#pragma once

#include <string>
#include <string_view>

namespace quarrow {

// Name comparisons. Names are bytes in UTF-8 (the system code page) or in no encoding at all;
// ignoring case folds the letters A to Z onto a to z and compares every other byte by value,
// so a multi-byte character compares as one unit and an invalid name compares byte by byte.
int CompareNoCase(std::string_view a, std::string_view b);
int CompareWithCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The first character as it is, the letters A to Z of the rest in lower case: how network
// names of domains and servers are shown.
std::string Capitalized(std::string_view text);

// A to Z become a to z; every other byte stays as it is.
char AsciiLower(char c);

} // namespace quarrow
