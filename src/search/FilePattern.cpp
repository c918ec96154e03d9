#include "search/FilePattern.h"

#include <cctype>
#include <cstdint>
#include <re2/re2.h>

namespace quarrow {
namespace {

// Patterns are typed by users: their length and what they compile to are bounded, so that no
// pattern makes compiling or matching slow. Matching costs grow with the compiled program (RE2
// keeps the sets of program steps a name can be in); at this size a 255-byte name takes well
// under a millisecond in the worst case measured (bench/PatternBench).
constexpr size_t LongestExpression = 4096;
constexpr int LargestProgram = 5000;
// Memory for one compiled form and the cached states of its matcher. A program too large for
// it does not compile.
constexpr int64_t MemoryBudget = 16 << 20;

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

const std::string TooLarge = "the pattern is too large to match quickly: make it shorter or use "
                             "smaller repeat counts";

// The user's words for why RE2 refused an expression.
std::string CompileError(const re2::RE2& compiled) {
    const std::string& fragment = compiled.error_arg();
    switch (compiled.error_code()) {
    case re2::RE2::ErrorBadEscape:
        if (fragment.size() == 2 && std::isdigit(static_cast<unsigned char>(fragment[1])))
            return "back-references such as " + fragment +
                   " are not supported in file-name patterns";
        return compiled.error() + " (write \\\\ for a backslash)";
    case re2::RE2::ErrorRepeatSize:
        return compiled.error() + " (counts run from 0 to 1000, smaller first, and repeats inside "
                                  "repeats may multiply to 1000 at most)";
    case re2::RE2::ErrorPatternTooLarge:
        return TooLarge;
    default:
        return compiled.error();
    }
}

// One compiled form, or null with the reason in error.
std::unique_ptr<re2::RE2> CompileForm(const std::string& expression, bool matchCase, bool utf8,
                                      std::string& error) {
    re2::RE2::Options options;
    options.set_encoding(utf8 ? re2::RE2::Options::EncodingUTF8
                              : re2::RE2::Options::EncodingLatin1);
    options.set_posix_syntax(true);
    options.set_longest_match(true);
    options.set_case_sensitive(matchCase);
    // As in POSIX matching without REG_NEWLINE: a name is one line, "." matches a line feed
    // and "^" and "$" only the ends of the name.
    options.set_dot_nl(true);
    options.set_one_line(true);
    options.set_never_capture(true);
    options.set_max_mem(MemoryBudget);
    options.set_log_errors(false);
    auto compiled = std::make_unique<re2::RE2>(expression, options);
    if (!compiled->ok()) {
        error = CompileError(*compiled);
        return nullptr;
    }
    // An expression anchored at its end is matched backwards by a second program, built on
    // first use: build it now, so that it too is checked and no match has to build it.
    const int reverse = compiled->ReverseProgramSize();
    if (reverse < 0 || reverse > LargestProgram || compiled->ProgramSize() > LargestProgram) {
        error = TooLarge;
        return nullptr;
    }
    return compiled;
}

} // namespace

std::string ExpressionForPattern(std::string_view pattern, bool regularExpression) {
    if (regularExpression)
        return std::string(pattern);
    std::string text(pattern);
    // A run of stars matches what one star matches, and costs more on long names.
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

FilePattern::FilePattern() = default;

FilePattern::~FilePattern() = default;

bool FilePattern::Compile(const std::string& expression, bool matchCase, std::string& error) {
    Release();
    if (expression.size() > LongestExpression) {
        error = "the pattern is longer than " + std::to_string(LongestExpression) + " characters";
        return false;
    }
    // A pattern that is not UTF-8 itself is bytes, as names are, and is matched byte by byte
    // against every name.
    std::unique_ptr<re2::RE2> characters;
    if (IsValidUtf8(expression)) {
        characters = CompileForm(expression, matchCase, true, error);
        if (characters == nullptr)
            return false;
    }
    std::unique_ptr<re2::RE2> bytes = CompileForm(expression, matchCase, false, error);
    if (bytes == nullptr)
        return false;
    characters_ = std::move(characters);
    bytes_ = std::move(bytes);
    everyName_ = expression == "^.*$" || expression == ".*";
    return true;
}

void FilePattern::Release() {
    characters_.reset();
    bytes_.reset();
    everyName_ = false;
}

bool FilePattern::Matches(std::string_view name) const {
    if (bytes_ == nullptr)
        return false;
    if (everyName_)
        return true;
    const re2::RE2& form = characters_ != nullptr && IsValidUtf8(name) ? *characters_ : *bytes_;
    return re2::RE2::PartialMatch(re2::StringPiece(name.data(), name.size()), form);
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
