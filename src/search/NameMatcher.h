#pragma once

#include "search/FilePattern.h"

#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class FilteredRE2;
}

namespace quarrow {

// A file-name pattern as a search matches it (FilePattern), with a quicker way for the common
// case: a wildcard pattern of plain characters and stars, matched against a name of ASCII
// bytes alone, is matched by comparing its pieces, without the regular-expression engine. Both
// ways give the same answer for every such name: ASCII letters fold only among themselves
// when case is ignored, and every other name goes to the engine. Any other pattern is tried
// on an ASCII name only when the name holds the strings every match must hold (the engine's
// own prefilter tells which), and then by the engine.
class NameMatcher {
public:
    // As FilePattern::CompilePattern: false with a message for the user.
    bool Compile(std::string_view pattern, bool regularExpression, bool matchCase,
                 std::string& error);
    // ascii: name has no byte above 0x7f.
    [[nodiscard]] bool Matches(std::string_view name, bool ascii) const {
        if (ascii && quick_)
            return QuickMatches(name);
        if (ascii && filter_ && !MayMatch(name))
            return false;
        return pattern_.Matches(name);
    }
    NameMatcher();
    ~NameMatcher();
    NameMatcher(const NameMatcher&) = delete;
    NameMatcher& operator=(const NameMatcher&) = delete;
    [[nodiscard]] bool Matches(std::string_view name) const;
    // Whether a name may go to the regular-expression engine, which costs far more than
    // comparing pieces: then a name met many times is worth trying once.
    [[nodiscard]] bool UsesEngine() const { return !quick_; }
    // A wildcard pattern without wildcards names whole names: its alternatives (in lower case
    // when case is ignored). Nothing for any other pattern.
    [[nodiscard]] std::optional<std::vector<std::string>> WholeNames() const;

private:
    // One ';'-separated alternative: the pieces between its stars.
    struct Glob {
        std::vector<std::string> pieces; // lower case when case is ignored
        bool starred = false;            // a star somewhere: first piece leads, last ends
    };
    [[nodiscard]] bool QuickMatches(std::string_view name) const;
    [[nodiscard]] bool PieceAt(std::string_view name, size_t at, std::string_view piece) const;
    // Whether the ASCII name holds what the prefilter asks of a match.
    [[nodiscard]] bool MayMatch(std::string_view name) const;
    void MakeFilter(const std::string& expression, bool matchCase);

    FilePattern pattern_;
    bool quick_ = false;
    // The bytes a matching name may end with, when every alternative ends with a character:
    // most names are told apart by their last byte alone.
    std::bitset<256> lastBytes_;
    bool byLastByte_ = false;
    bool matchCase_ = false;
    std::vector<Glob> globs_;
    std::unique_ptr<re2::FilteredRE2> filter_; // null: every name goes to the engine
    std::vector<std::string> atoms_;           // in lower case
};

} // namespace quarrow
