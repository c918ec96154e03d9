// Names and messages on their way to a terminal: whatever bytes they hold, no control character
// reaches it (C0, DEL, C1 as UTF-8 or as a lone byte), and everything else passes byte for byte.
#include "FuzzInput.h"
#include "cli/TerminalText.h"

using namespace quarrow;
using namespace quarrow::cli;

namespace {

// The length of a well-formed UTF-8 sequence at the start of text (overlong forms and
// surrogates are not), 0 when there is none; its code point in point.
size_t Sequence(std::string_view text, uint32_t& point) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    const size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                          : lead >= 0xe0 && lead <= 0xef ? 3
                          : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                         : 0;
    if (length == 0 || text.size() < length)
        return 0;
    point = lead & (0x7fu >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xc0) != 0x80)
            return 0;
        point = point << 6 | (next & 0x3fu);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
        return 0;
    return length;
}

bool IsControl(uint32_t point) {
    return point < 0x20 || (point >= 0x7f && point <= 0x9f);
}

// The text read as a terminal reads it holds no control character.
bool NoControls(std::string_view text) {
    while (!text.empty()) {
        uint32_t point = 0;
        size_t length = Sequence(text, point);
        if (length == 0) {
            point = static_cast<unsigned char>(text[0]); // a lone byte
            length = 1;
        }
        if (IsControl(point))
            return false;
        text.remove_prefix(length);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Bytes(data, size);
    const std::string shown = ShownOnTerminal(text);
    const std::string escaped = WithControlsEscaped(text);
    FUZZ_CHECK(NoControls(shown));
    FUZZ_CHECK(NoControls(escaped));
    FUZZ_CHECK(escaped.find('\n') == std::string::npos); // one line
    if (NoControls(text)) {
        FUZZ_CHECK(shown == text);
        FUZZ_CHECK(escaped == text);
    }
    // Only whole control characters are replaced: never more '?' than bytes.
    FUZZ_CHECK(shown.size() <= text.size());
    return 0;
}
