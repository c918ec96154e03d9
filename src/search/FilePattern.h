#pragma once

#include <locale.h>
#include <optional>
#include <regex.h>
#include <string>
#include <string_view>

namespace quarrow {

// The regular expression a search compiles from the pattern the user typed. In wildcard mode
// four passes run over the whole text in this order: "." becomes "\.", "*" becomes ".*", "?"
// becomes ".?", ";" becomes "|"; the result is anchored so that a name must match one
// ";"-separated alternative as a whole. In regular-expression mode the text is used as it is.
std::string ExpressionForPattern(std::string_view pattern, bool regularExpression);

// Refuses expressions that the system's matcher cannot run safely: too long, nested too deep,
// repeated too often, or with back-references (which make matching exponential). Returns the
// reason, or nothing when the expression may be compiled.
std::optional<std::string> UnsafeExpressionReason(std::string_view expression);

// A compiled file-name pattern (POSIX extended syntax). Names in UTF-8 are matched as
// characters; a name that is not valid UTF-8 is matched byte by byte, so that "*" matches every
// name. Owned by one thread at a time.
class FilePattern {
public:
    FilePattern() = default;
    ~FilePattern();
    FilePattern(const FilePattern&) = delete;
    FilePattern& operator=(const FilePattern&) = delete;

    // Compiles expression; false with the matcher's own explanation when it does not compile
    // or is refused as unsafe.
    bool Compile(const std::string& expression, bool matchCase, std::string& error);
    void Release();
    [[nodiscard]] bool Compiled() const { return compiled_; }

    [[nodiscard]] bool Matches(const std::string& name) const;

private:
    regex_t characters_{}; // compiled under a UTF-8 locale
    regex_t bytes_{};      // compiled under the "C" locale
    bool compiled_ = false;
};

// True when text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

} // namespace quarrow
