#include "cli/Messages.h"

#include <string>

namespace quarrow::cli {

void PrintError(std::FILE* err, std::string_view message) {
    std::string line = "quarrow-cli: ";
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            static constexpr char digits[] = "0123456789abcdef";
            line += {'\\', 'x', digits[byte >> 4], digits[byte & 0xf]};
        } else {
            line += c;
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), err);
}

} // namespace quarrow::cli
