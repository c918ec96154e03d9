#include "cli/TerminalText.h"

#include <cstdint>

namespace quarrow::cli {
namespace {

// The length of the control character at the start of text, or 0 when there is none there
// (and the next byte is ordinary, or starts a well-formed UTF-8 sequence that is no control).
size_t ControlLength(std::string_view text) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x20 || byte == 0x7f)
        return 1;
    if (byte == 0xc2 && text.size() > 1) {
        const auto next = static_cast<unsigned char>(text[1]);
        if (next >= 0x80 && next <= 0x9f)
            return 2; // U+0080 to U+009F
    }
    return 0;
}

// How many bytes the UTF-8 sequence at the start of text spans when well-formed; 0 otherwise.
// Well-formed as Unicode defines it: no overlong form, no surrogate, nothing past U+10FFFF, so
// that no byte of a malformed sequence (a C1 byte among them) passes as part of a character.
size_t SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xc2 && lead <= 0xdf ? 2
                    : lead >= 0xe0 && lead <= 0xef ? 3
                    : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                   : 0;
    if (length == 0 || text.size() < length)
        return 0;
    // The second byte's range narrows after the leads that could begin an ill-formed value.
    const auto second = static_cast<unsigned char>(text.size() > 1 ? text[1] : 0);
    const unsigned char low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
    if (length > 1 && (second < low || second > high))
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
            return 0;
    return length;
}

template <typename Write> std::string Rewrite(std::string_view text, Write write) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        size_t length = ControlLength(text);
        if (length > 0) {
            write(result, text.substr(0, length));
        } else if ((length = SequenceLength(text)) > 0) {
            result.append(text.substr(0, length));
        } else {
            // A byte outside any well-formed sequence: a lone C1 byte is a control to some
            // terminals; any other stays as it is.
            length = 1;
            const auto byte = static_cast<unsigned char>(text[0]);
            if (byte >= 0x80 && byte <= 0x9f)
                write(result, text.substr(0, 1));
            else
                result += text[0];
        }
        text.remove_prefix(length);
    }
    return result;
}

} // namespace

std::string ShownOnTerminal(std::string_view text) {
    return Rewrite(text, [](std::string& out, std::string_view) { out += '?'; });
}

std::string WithControlsEscaped(std::string_view text) {
    return Rewrite(text, [](std::string& out, std::string_view control) {
        static constexpr char digits[] = "0123456789abcdef";
        for (const char c : control) {
            const auto byte = static_cast<unsigned char>(c);
            out += {'\\', 'x', digits[byte >> 4], digits[byte & 0xf]};
        }
    });
}

} // namespace quarrow::cli
