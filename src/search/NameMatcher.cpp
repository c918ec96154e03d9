/*
 * Matches file names against a compiled pattern in one of two ways, chosen by Compile. A plain
 * wildcard pattern is split into alternatives and their star-separated pieces, which QuickMatches
 * compares byte by byte after a check of the name's last byte. Any other pattern is left to
 * FilePattern, and a FilteredRE2 prefilter lets MayMatch turn away ASCII names that lack the
 * pattern's required strings. Compile must run before Matches and first clears what the previous
 * pattern left.
 */
#include "search/NameMatcher.h"

#include <cstring>
#include <re2/filtered_re2.h>
#include <re2/re2.h>

namespace quarrow {
namespace {

inline char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

NameMatcher::NameMatcher() = default;

NameMatcher::~NameMatcher() = default;

bool NameMatcher::Compile(std::string_view pattern, bool regularExpression, bool matchCase,
                          std::string& error) {
    // These are cleared before CompilePattern, so a failed compile keeps no pieces or filter of
    // the old pattern, and Matches then goes straight to the engine.
    quick_ = false;
    byLastByte_ = false;
    globs_.clear();
    filter_.reset();
    atoms_.clear();
    if (!pattern_.CompilePattern(pattern, regularExpression, matchCase, error))
        return false;
    matchCase_ = matchCase;
    // '?' (one character or none) and bytes outside ASCII are left to the engine.
    bool quick = !regularExpression;
    for (const char c : pattern)
        quick = quick && c != '?' && (static_cast<unsigned char>(c) & 0x80) == 0;
    if (!quick) {
        MakeFilter(ExpressionForPattern(pattern, regularExpression), matchCase);
        return true;
    }
    for (const std::string_view alternative : WildcardAlternatives(pattern)) {
        Glob glob;
        std::string piece;
        for (const char c : alternative) {
            if (c == '*') {
                glob.starred = true;
                glob.pieces.push_back(std::move(piece));
                piece.clear();
            } else {
                // Pieces are stored in lower case when case is ignored, so PieceAt only has to
                // fold the name's bytes.
                piece += matchCase ? c : Lower(c);
            }
        }
        glob.pieces.push_back(std::move(piece));
        globs_.push_back(std::move(glob));
    }
    lastBytes_.reset();
    byLastByte_ = true;
    for (const Glob& glob : globs_) {
        const std::string& last = glob.pieces.back();
        // One alternative ending in a star, such as "a*", may end with any byte, so the last-byte
        // check is turned off for the whole pattern.
        byLastByte_ = byLastByte_ && !last.empty();
        if (last.empty())
            continue;
        const auto byte = static_cast<unsigned char>(last.back());
        lastBytes_.set(byte);
        // With case ignored the stored byte is lower case, so the upper-case letter is allowed
        // too: "*.TXT" sets both 't' and 'T'.
        if (!matchCase && byte >= 'a' && byte <= 'z')
            lastBytes_.set(byte - 'a' + 'A');
    }
    quick_ = true;
    return true;
}

bool NameMatcher::Matches(std::string_view name) const {
    bool ascii = true;
    for (const char c : name)
        ascii = ascii && (static_cast<unsigned char>(c) & 0x80) == 0;
    return Matches(name, ascii);
}

void NameMatcher::MakeFilter(const std::string& expression, bool matchCase) {
    if (!IsValidUtf8(expression))
        return;
    // The engine's options for UTF-8 names (FilePattern): only the strings it finds matter
    // here, the match itself is always the engine's.
    re2::RE2::Options options;
    options.set_encoding(re2::RE2::Options::EncodingUTF8);
    options.set_posix_syntax(true);
    options.set_longest_match(true);
    options.set_case_sensitive(matchCase);
    options.set_dot_nl(true);
    options.set_one_line(true);
    options.set_never_capture(true);
    options.set_log_errors(false);
    // The argument 2 is FilteredRE2's minimum atom length, so strings shorter than that are not
    // used as atoms.
    auto filter = std::make_unique<re2::FilteredRE2>(2);
    int id = 0;
    if (filter->Add(expression, options, &id) != re2::RE2::NoError)
        return;
    filter->Compile(&atoms_);
    // Without atoms the prefilter can rule nothing out, so filter_ stays null and every name goes
    // to the engine.
    if (!atoms_.empty())
        filter_ = std::move(filter);
}

bool NameMatcher::MayMatch(std::string_view name) const {
    char lower[256];
    // Longer names skip the prefilter and go to the engine, because the lower-cased copy lives in
    // this fixed buffer.
    if (name.size() > sizeof lower)
        return true;
    // The name is folded whatever matchCase is, since atoms_ are lower case; folding both sides
    // keeps any atom the name holds, so no match is lost.
    for (size_t i = 0; i < name.size(); ++i)
        lower[i] = Lower(name[i]);
    const std::string_view text(lower, name.size());
    std::vector<int> found;
    for (size_t i = 0; i < atoms_.size(); ++i)
        if (text.find(atoms_[i]) != std::string_view::npos)
            found.push_back(static_cast<int>(i));
    // A pattern with strings to look for passes no name that holds none of them.
    if (found.empty())
        return false;
    std::vector<int> passed;
    // There is a single expression, so any potential id means the name must go to the engine.
    filter_->AllPotentials(found, &passed);
    return !passed.empty();
}

std::optional<std::vector<std::string>> NameMatcher::WholeNames() const {
    if (!quick_)
        return std::nullopt;
    std::vector<std::string> names;
    for (const Glob& glob : globs_) {
        // A star makes the alternative stand for many names, so no list of whole names exists.
        if (glob.starred)
            return std::nullopt;
        names.push_back(glob.pieces.front());
    }
    return names;
}

// Precondition: at + piece.size() is at most name.size(); QuickMatches checks the lengths before
// each call.
inline bool NameMatcher::PieceAt(std::string_view name, size_t at, std::string_view piece) const {
    const char* bytes = name.data() + at;
    if (matchCase_)
        return std::memcmp(bytes, piece.data(), piece.size()) == 0;
    for (size_t i = 0; i < piece.size(); ++i)
        if (Lower(bytes[i]) != piece[i])
            return false;
    return true;
}

bool NameMatcher::QuickMatches(std::string_view name) const {
    // Example: "*.txt;*.md" with case ignored allows t, T, d and D, so "notes.doc" is rejected
    // before any piece is compared.
    if (byLastByte_ && (name.empty() || !lastBytes_[static_cast<unsigned char>(name.back())]))
        return false;
    for (const Glob& glob : globs_) {
        const std::string& first = glob.pieces.front();
        if (!glob.starred) {
            if (name.size() == first.size() && PieceAt(name, 0, first))
                return true;
            continue;
        }
        const std::string& last = glob.pieces.back();
        // The length check keeps the leading and ending pieces from overlapping: "ab*ba" does not
        // match "aba".
        if (name.size() < first.size() + last.size() || !PieceAt(name, 0, first) ||
            !PieceAt(name, name.size() - last.size(), last))
            continue;
        // The pieces between the stars, each at its first place after the one before: the
        // earliest places leave the most room for the rest.
        size_t at = first.size();
        const size_t end = name.size() - last.size();
        bool found = true;
        // Trace: "a*b*c" gives pieces a, b and c; for "axbyc", end is 4, and the search for "b"
        // starts at 1, finds it at 2 and then moves at to 3.
        for (size_t i = 1; found && i + 1 < glob.pieces.size(); ++i) {
            const std::string& piece = glob.pieces[i];
            found = false;
            for (; at + piece.size() <= end; ++at)
                if (PieceAt(name, at, piece)) {
                    found = true;
                    at += piece.size();
                    break;
                }
        }
        if (found)
            return true;
    }
    return false;
}

} // namespace quarrow
