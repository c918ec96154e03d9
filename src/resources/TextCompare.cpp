/*
 * Byte-wise name comparisons, in which only A to Z are folded, built on AsciiLower and
 * CompareNoCase.
 */
#include "resources/TextCompare.h"

#include <algorithm>
#include <cstring>

namespace quarrow {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Capitalized(std::string_view text) {
    std::string result(text);
    // Starting at 1 keeps the first character as given: "SERVER01" becomes "Server01".
    for (size_t i = 1; i < result.size(); ++i)
        result[i] = AsciiLower(result[i]);
    return result;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one name begins the other, the shorter comes first: "ab" sorts before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareWithCase(std::string_view a, std::string_view b) {
    const int c = a.compare(b); // char_traits<char> compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The size check settles names of different lengths without walking their bytes.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // For example, "SERVER/share" starts with "server" here, and a prefix longer than the text
    // never matches.
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace quarrow
