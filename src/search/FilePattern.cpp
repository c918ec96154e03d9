#include "search/FilePattern.h"

#include <algorithm>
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

// The characters that mean more than themselves in an expression, outside brackets.
constexpr const char* ExpressionSyntax = "\\.+*?()[]{}^$|";

const std::string RepeatCounts = " (counts run from 0 to 1000, smaller first, and repeats inside "
                                 "repeats may multiply to 1000 at most)";

const std::string TooLarge = "the pattern is too large to match quickly: make it shorter or use "
                             "smaller repeat counts";

// Where the bracket expression that begins at start ends, just after its ']'; npos when the
// expression ends first. Inside brackets a backslash escapes, as RE2 reads them, and a ']'
// right after the '[' or "[^" is a member.
size_t AfterBrackets(std::string_view expression, size_t start) {
    size_t i = start + 1;
    if (i < expression.size() && expression[i] == '^')
        ++i;
    if (i < expression.size() && expression[i] == ']')
        ++i;
    while (i < expression.size()) {
        const char c = expression[i];
        if (c == ']')
            return i + 1;
        if (c == '\\') {
            i += 2;
        } else if (c == '[' && i + 1 < expression.size() && expression[i + 1] == ':') {
            const size_t end = expression.find(":]", i + 2);
            i = end == std::string_view::npos ? i + 1 : end + 2;
        } else {
            ++i;
        }
    }
    return std::string_view::npos;
}

// Calls visit(position) for each character outside brackets that no backslash escapes, and
// returns where a bracket expression begins that is never closed (npos when none is).
template <typename Visit> size_t ScanOutsideBrackets(std::string_view expression, Visit visit) {
    for (size_t i = 0; i < expression.size();) {
        const char c = expression[i];
        if (c == '\\') {
            i += 2;
        } else if (c == '[') {
            const size_t end = AfterBrackets(expression, i);
            if (end == std::string_view::npos)
                return i;
            i = end;
        } else {
            visit(i);
            ++i;
        }
    }
    return std::string_view::npos;
}

size_t UnclosedBracket(std::string_view expression) {
    return ScanOutsideBrackets(expression, [](size_t) {});
}

// The first repeat ("{n}", "{n,}" or "{n,m}") with a count above the largest RE2 takes; empty
// when there is none. RE2 reads a count of ten digits or more as plain text instead of refusing
// it as it refuses 1001.
std::string OversizedRepeat(std::string_view expression) {
    constexpr uint64_t LargestCount = 1000;
    std::string found;
    ScanOutsideBrackets(expression, [&](size_t start) {
        if (!found.empty() || expression[start] != '{')
            return;
        uint64_t largest = 0;
        size_t i = start + 1;
        for (int part = 0; part < 2; ++part) {
            const size_t digits = i;
            uint64_t count = 0;
            for (; i < expression.size() && std::isdigit(static_cast<unsigned char>(expression[i]));
                 ++i)
                count = std::min<uint64_t>(count * 10 + static_cast<uint64_t>(expression[i] - '0'),
                                           LargestCount + 1);
            if (part == 0 && i == digits)
                return; // "{" not followed by a count is a character
            largest = std::max(largest, count);
            if (part == 1 || i >= expression.size() || expression[i] != ',')
                break;
            ++i;
        }
        if (i < expression.size() && expression[i] == '}' && largest > LargestCount)
            found = expression.substr(start, i + 1 - start);
    });
    return found;
}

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
        return compiled.error() + RepeatCounts;
    case re2::RE2::ErrorBadUTF8: {
        // Each form is given text it can read (the UTF-8 one only UTF-8), so this is RE2's
        // word for a bracket expression cut off after a '-': "[a-".
        const std::string& expression = compiled.pattern();
        return "missing ]: " +
               expression.substr(std::min(UnclosedBracket(expression), expression.size()));
    }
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

std::vector<std::string_view> WildcardAlternatives(std::string_view pattern) {
    std::vector<std::string_view> alternatives;
    size_t start = 0;
    while (true) {
        const size_t end = std::min(pattern.find(';', start), pattern.size());
        alternatives.push_back(pattern.substr(start, end - start));
        if (end == pattern.size())
            return alternatives;
        start = end + 1;
    }
}

std::string ExpressionForPattern(std::string_view pattern, bool regularExpression) {
    if (regularExpression)
        return std::string(pattern);
    std::string text;
    text.reserve(pattern.size() * 2);
    bool first = true;
    for (const std::string_view alternative : WildcardAlternatives(pattern)) {
        if (!first)
            text += '|';
        first = false;
        for (size_t i = 0; i < alternative.size(); ++i) {
            const char c = alternative[i];
            if (c == '*') {
                // A run of stars matches what one star matches, and costs more on long names.
                if (i == 0 || alternative[i - 1] != '*')
                    text += ".*";
            } else if (c == '?') {
                text += ".?";
            } else {
                // Every other character is itself: names such as "file(1).txt" or "$HOME" are
                // common, and the regular-expression mode is there for expressions.
                if (std::string_view(ExpressionSyntax).find(c) != std::string_view::npos)
                    text += '\\';
                text += c;
            }
        }
    }
    if (pattern.find(';') == std::string_view::npos)
        return "^" + text + "$";
    return "^(" + text + ")$";
}

FilePattern::FilePattern() = default;

FilePattern::~FilePattern() = default;

bool FilePattern::Compile(const std::string& expression, bool matchCase, std::string& error) {
    if (expression.size() > LongestExpression) {
        Release();
        error = "the pattern is longer than " + std::to_string(LongestExpression) + " characters";
        return false;
    }
    return CompileExpression(expression, matchCase, error);
}

bool FilePattern::CompilePattern(std::string_view pattern, bool regularExpression, bool matchCase,
                                 std::string& error) {
    // The bound is on what the user typed; a wildcard's expression may be up to twice as long,
    // and the bound on the compiled program still holds for it.
    if (pattern.size() > LongestExpression) {
        Release();
        error = "the pattern is longer than " + std::to_string(LongestExpression) + " characters";
        return false;
    }
    return CompileExpression(ExpressionForPattern(pattern, regularExpression), matchCase, error);
}

bool FilePattern::CompileExpression(const std::string& expression, bool matchCase,
                                    std::string& error) {
    Release();
    if (const std::string repeat = OversizedRepeat(expression); !repeat.empty()) {
        error = "invalid repetition size: " + repeat + RepeatCounts;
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
