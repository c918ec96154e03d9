#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// What the fuzz targets share: a check that holds in every build (assert is gone where NDEBUG
// is set), and the ways a target cuts its input into the pieces it feeds.

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace quarrow::fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The pieces of text between separator bytes (an empty text gives one empty piece).
inline std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    for (;;) {
        const size_t end = text.find(separator);
        pieces.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return pieces;
        text.remove_prefix(end + 1);
    }
}

// Takes bytes off the front of the input, giving zeros once it runs out.
class Reader {
public:
    explicit Reader(std::string_view text) : rest_(text) {}
    uint8_t Byte() {
        if (rest_.empty())
            return 0;
        const auto byte = static_cast<uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return byte;
    }
    // Up to count bytes.
    std::string Take(size_t count) {
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(taken.size());
        return std::string(taken);
    }
    [[nodiscard]] bool Empty() const { return rest_.empty(); }
    [[nodiscard]] std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

} // namespace quarrow::fuzz
