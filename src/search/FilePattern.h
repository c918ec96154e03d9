#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace quarrow {

// The regular expression a search compiles from the pattern the user typed. In wildcard mode
// "*" becomes ".*" (a run of them one), "?" becomes ".?" (one character or none), ";" becomes
// "|", and every other character stands for itself (escaped where it would mean more); the
// result is anchored so that a name must match one ";"-separated alternative as a whole. In
// regular-expression mode the text is used as it is.
std::string ExpressionForPattern(std::string_view pattern, bool regularExpression);

// The ";"-separated alternatives of a wildcard pattern, in order (empty ones included).
std::vector<std::string_view> WildcardAlternatives(std::string_view pattern);

// A compiled file-name pattern in POSIX extended syntax, matched by RE2 in time linear in the
// name's length whatever the pattern. A UTF-8 name is matched character by character (with
// Unicode case folding when case is ignored); a name that is not valid UTF-8 is matched byte by
// byte, so that "*" matches every name. Compile and Release need the caller's own access; once
// compiled, Matches may be called from several threads at once.
class FilePattern {
public:
    FilePattern();
    ~FilePattern();
    FilePattern(const FilePattern&) = delete;
    FilePattern& operator=(const FilePattern&) = delete;

    // Compiles expression; false with a message for the user when it does not compile, uses a
    // back-reference, or is too long or too large to match quickly.
    bool Compile(const std::string& expression, bool matchCase, std::string& error);
    // Compiles what the user typed, wildcards or a regular expression, through
    // ExpressionForPattern; the length bound and the messages are about the typed text.
    bool CompilePattern(std::string_view pattern, bool regularExpression, bool matchCase,
                        std::string& error);
    void Release();
    [[nodiscard]] bool Compiled() const { return bytes_ != nullptr; }

    // True when any part of name matches (wildcard expressions carry their own anchors).
    [[nodiscard]] bool Matches(std::string_view name) const;

private:
    bool CompileExpression(const std::string& expression, bool matchCase, std::string& error);

    std::unique_ptr<re2::RE2> characters_; // UTF-8 names; null when the expression is not UTF-8
    std::unique_ptr<re2::RE2> bytes_;      // names that are not UTF-8: one byte, one character
    bool everyName_ = false;               // "*": every name matches, nothing to run
};

// True when text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

} // namespace quarrow
