#include "search/FilePattern.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace quarrow {
namespace {

constexpr size_t LongestExpression = 4096;
constexpr int DeepestNesting = 32;
constexpr long LargestRepeatCount = 255;
// Items that the bounded repeats of an expression may add by copying.
constexpr long LargestExpansion = 1024;

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    size_t position = 0;
    for (size_t found; (found = text.find(from, position)) != std::string::npos;) {
        result.append(text, position, found - position);
        result.append(to);
        position = found + from.size();
    }
    result.append(text, position);
    text = std::move(result);
}

locale_t Utf8Locale() {
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return made ? made : newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return locale;
}

locale_t ByteLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Runs the matcher under a locale of the thread's own, and puts the thread's locale back.
class ThreadLocale {
public:
    explicit ThreadLocale(locale_t locale) : previous_(uselocale(locale)) {}
    ~ThreadLocale() { uselocale(previous_); }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    locale_t previous_;
};

std::string CompileError(int code, const regex_t& expression) {
    char buffer[256];
    regerror(code, &expression, buffer, sizeof buffer);
    return buffer;
}

} // namespace

std::string ExpressionForPattern(std::string_view pattern, bool regularExpression) {
    if (regularExpression)
        return std::string(pattern);
    std::string text(pattern);
    // A run of stars matches what one star matches, and costs much more on long names.
    while (text.find("**") != std::string::npos)
        ReplaceAll(text, "**", "*");
    ReplaceAll(text, ".", "\\.");
    ReplaceAll(text, "*", ".*");
    ReplaceAll(text, "?", ".?");
    ReplaceAll(text, ";", "|");
    if (text.find('|') == std::string::npos)
        return "^" + text + "$";
    return "^(" + text + ")$";
}

std::optional<std::string> UnsafeExpressionReason(std::string_view expression) {
    if (expression.size() > LongestExpression)
        return "the pattern is longer than " + std::to_string(LongestExpression) + " characters";
    // The matcher compiles a bounded repeat by copying what it repeats, and a repeat inside a
    // repeat by copying the copies; long chains of such copies overflow its stack or take
    // minutes. Each group level keeps the size of what it holds once copied out, and the
    // largest product of the repeats its items sit in; the last item may still be repeated.
    struct Level {
        long size = 0;     // items after copying
        long product = 1;  // largest product of repeats an item sits in
        long lastSize = 0; // the last item, which a repeat that follows applies to
        long lastProduct = 1;
    };
    std::vector<Level> levels(1);
    long copiesAdded = 0; // items the repeats add, over the whole expression
    const auto item = [&](long size, long product) {
        Level& level = levels.back();
        level.size += size;
        level.product = std::max(level.product, product);
        level.lastSize = size;
        level.lastProduct = product;
    };
    // Repeats the last item: factor copies, and unbounded means a copy inside another loop.
    const auto repeat = [&](long copies, bool unbounded) -> std::optional<std::string> {
        Level& level = levels.back();
        const long factor = unbounded && copies > 0 ? LargestRepeatCount : std::max(copies, 1L);
        const long added = level.lastSize * (std::max(copies, 1L) - 1);
        copiesAdded += added;
        level.size += added;
        level.lastSize += added;
        level.lastProduct *= factor;
        level.product = std::max(level.product, level.lastProduct);
        if (level.lastProduct > LargestRepeatCount)
            return "repeats inside repeats that multiply to more than " +
                   std::to_string(LargestRepeatCount) + " are not supported";
        if (copiesAdded > LargestExpansion)
            return "the repeats of the pattern copy more than " + std::to_string(LargestExpansion) +
                   " items";
        return std::nullopt;
    };
    for (size_t i = 0; i < expression.size(); ++i) {
        const char c = expression[i];
        if (c == '[') {
            // A bracket expression is one item; it ends at the first ']' that is neither its
            // first member nor the end of a class such as [:alpha:].
            size_t j = i + 1;
            if (j < expression.size() && expression[j] == '^')
                ++j;
            if (j < expression.size() && expression[j] == ']')
                ++j;
            while (j < expression.size() && expression[j] != ']') {
                const char kind = j + 1 < expression.size() ? expression[j + 1] : '\0';
                if (expression[j] == '[' && (kind == ':' || kind == '.' || kind == '=')) {
                    const size_t close = expression.find(std::string{kind, ']'}, j + 2);
                    j = close == std::string_view::npos ? expression.size() : close + 2;
                } else {
                    ++j;
                }
            }
            i = j; // the compiler reports an unterminated bracket itself
            item(1, 1);
            continue;
        }
        if (c == '\\' && i + 1 < expression.size()) {
            if (std::isdigit(static_cast<unsigned char>(expression[i + 1])))
                return std::string("back-references such as \\") + expression[i + 1] +
                       " are not supported in file-name patterns";
            ++i;
            item(1, 1);
        } else if (c == '(') {
            if (static_cast<int>(levels.size()) > DeepestNesting)
                return "the pattern nests groups deeper than " + std::to_string(DeepestNesting) +
                       " levels";
            levels.emplace_back();
        } else if (c == ')') {
            if (levels.size() > 1) {
                const Level group = levels.back();
                levels.pop_back();
                item(group.size, group.product);
            }
        } else if (c == '+') {
            if (auto reason = repeat(2, true))
                return reason;
        } else if (c == '{') {
            long count = 0;
            long largest = 0;
            bool comma = false;
            size_t j = i + 1;
            for (; j < expression.size() && expression[j] != '}'; ++j) {
                if (std::isdigit(static_cast<unsigned char>(expression[j]))) {
                    count = count * 10 + (expression[j] - '0');
                    if (count > LargestRepeatCount)
                        return "a repeat count above " + std::to_string(LargestRepeatCount) +
                               " is not supported";
                    largest = std::max(largest, count);
                } else {
                    comma = comma || expression[j] == ',';
                    count = 0;
                }
            }
            // "{m,}" copies m times and loops on the last copy.
            const bool unbounded = comma && j > 0 && expression[j - 1] == ',';
            if (auto reason = repeat(largest, unbounded))
                return reason;
            i = j;
        } else if (c != '*' && c != '?' && c != '|' && c != '^' && c != '$') {
            item(1, 1);
        }
    }
    return std::nullopt;
}

FilePattern::~FilePattern() {
    Release();
}

bool FilePattern::Compile(const std::string& expression, bool matchCase, std::string& error) {
    Release();
    if (const std::optional<std::string> reason = UnsafeExpressionReason(expression)) {
        error = *reason;
        return false;
    }
    const int flags = REG_EXTENDED | REG_NOSUB | (matchCase ? 0 : REG_ICASE);
    {
        ThreadLocale locale(Utf8Locale());
        if (const int code = regcomp(&characters_, expression.c_str(), flags); code != 0) {
            error = CompileError(code, characters_);
            regfree(&characters_);
            return false;
        }
    }
    {
        ThreadLocale locale(ByteLocale());
        if (const int code = regcomp(&bytes_, expression.c_str(), flags); code != 0) {
            error = CompileError(code, bytes_);
            regfree(&bytes_);
            ThreadLocale utf8(Utf8Locale());
            regfree(&characters_);
            return false;
        }
    }
    compiled_ = true;
    return true;
}

void FilePattern::Release() {
    if (!compiled_)
        return;
    {
        ThreadLocale locale(Utf8Locale());
        regfree(&characters_);
    }
    {
        ThreadLocale locale(ByteLocale());
        regfree(&bytes_);
    }
    compiled_ = false;
}

bool FilePattern::Matches(const std::string& name) const {
    if (!compiled_)
        return false;
    // An ASCII name matches alike either way and fastest byte by byte; other names are
    // matched as characters when they are UTF-8, byte by byte when they are not.
    const bool ascii = std::all_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const bool characters = !ascii && IsValidUtf8(name);
    ThreadLocale locale(characters ? Utf8Locale() : ByteLocale());
    return regexec(characters ? &characters_ : &bytes_, name.c_str(), 0, nullptr, 0) == 0;
}

bool IsValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned lowest = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            lowest = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            lowest = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            lowest = 0x10000;
        } else {
            return false;
        }
        if (i + length > size)
            return false;
        unsigned codePoint = c & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        if (codePoint < lowest || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace quarrow
