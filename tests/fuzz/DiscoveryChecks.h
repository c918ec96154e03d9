#pragma once

#include "FuzzInput.h"

#include <string_view>

namespace quarrow::fuzz {

// A server name a discovery hands on is one level of a network path ("//NAME/share"): text
// with no separator and no control character, never "." or "..", never empty.
inline bool UsableServerName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '/')
            return false;
    }
    return true;
}

inline bool HasControlCharacters(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

} // namespace quarrow::fuzz
