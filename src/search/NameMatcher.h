#pragma once

#include "search/FilePattern.h"

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// A file-name pattern as a search matches it (FilePattern), with a quicker way for the common
// case: a wildcard pattern of plain characters and stars, matched against a name of ASCII
// bytes alone, is matched by comparing its pieces, without the regular-expression engine. Both
// ways give the same answer for every such name: ASCII letters fold only among themselves
// when case is ignored, and every other name goes to the engine.
class NameMatcher {
public:
    // As FilePattern::CompilePattern: false with a message for the user.
    bool Compile(std::string_view pattern, bool regularExpression, bool matchCase,
                 std::string& error);
    // ascii: name has no byte above 0x7f.
    [[nodiscard]] bool Matches(std::string_view name, bool ascii) const {
        if (ascii && quick_)
            return QuickMatches(name);
        return pattern_.Matches(name);
    }
    [[nodiscard]] bool Matches(std::string_view name) const;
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

    FilePattern pattern_;
    bool quick_ = false;
    // The bytes a matching name may end with, when every alternative ends with a character:
    // most names are told apart by their last byte alone.
    std::bitset<256> lastBytes_;
    bool byLastByte_ = false;
    bool matchCase_ = false;
    std::vector<Glob> globs_;
};

} // namespace quarrow
