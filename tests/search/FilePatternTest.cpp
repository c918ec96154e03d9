#include "search/FilePattern.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quarrow {
namespace {

// Compiles a pattern as a search does: wildcards or a regular expression, with or without
// letter case.
bool Compile(FilePattern& compiled, const std::string& pattern, bool regularExpression,
             bool matchCase, std::string& error) {
    return compiled.Compile(ExpressionForPattern(pattern, regularExpression), matchCase, error);
}

struct MatchCase {
    const char* pattern;
    bool regularExpression;
    bool matchCase;
    std::string name;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << (c.regularExpression ? "regex " : "wildcard ") << '"' << c.pattern << '"'
         << (c.matchCase ? " (case)" : "") << " on \"" << testing::PrintToString(c.name) << '"';
}

class PatternMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(PatternMatch, MatchesTheWholeNameAsTheUserMeansIt) {
    const MatchCase& c = GetParam();
    FilePattern compiled;
    std::string error;
    ASSERT_TRUE(Compile(compiled, c.pattern, c.regularExpression, c.matchCase, error)) << error;
    EXPECT_EQ(compiled.Matches(c.name), c.matches);
}

const std::string InvalidUtf8 = "bad\xff\xfe-name.txt";
const std::string LongName = std::string(251, 'x') + ".txt"; // 255 bytes

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternMatch,
    testing::Values(
        // A star matches any run of characters, the dot is a dot, and the whole name must match.
        MatchCase{"*.txt", false, false, "a.txt", true},
        MatchCase{"*.txt", false, false, "a.txt.bak", false},
        MatchCase{"*.txt", false, false, "atxt", false},
        MatchCase{"*.txt", false, false, ".txt", true},
        MatchCase{"*.txt", false, false, LongName, true},
        // A question mark stands for one character or none.
        MatchCase{"a?c", false, false, "ac", true}, MatchCase{"a?c", false, false, "abc", true},
        MatchCase{"a?c", false, false, "abbc", false},
        // Alternatives each match a whole name.
        MatchCase{"*.txt;*.doc", false, false, "a.txt", true},
        MatchCase{"*.txt;*.doc", false, false, "b.doc", true},
        MatchCase{"*.txt;*.doc", false, false, "a.txt.bak", false},
        MatchCase{"*.txt;*.doc", false, false, "x.doc.old", false},
        MatchCase{"a;b", false, false, "ab", false}, MatchCase{"a;b", false, false, "xb", false},
        // Letter case.
        MatchCase{"*.TXT", false, false, "a.txt", true},
        MatchCase{"*.TXT", false, true, "a.txt", false},
        MatchCase{"*.txt", false, true, "a.txt", true},
        MatchCase{"CAFÉ.TXT", false, false, "café.txt", true},
        // Other characters keep their regular-expression meaning.
        MatchCase{"file(1).txt", false, false, "file1.txt", true},
        MatchCase{"file(1).txt", false, false, "file(1).txt", false},
        MatchCase{"[ab]*", false, false, "b-side", true},
        // A regular expression matches any part of the name.
        MatchCase{"txt", true, false, "atxtb", true}, MatchCase{"txt", true, false, "TXT", true},
        MatchCase{"txt", true, true, "TXT", false}, MatchCase{"txt", true, false, "tx", false},
        MatchCase{"^a.c$", true, false, "abc", true},
        MatchCase{"^a.c$", true, false, "abbc", false},
        // An empty wildcard pattern matches no name.
        MatchCase{"", false, false, "a", false}, MatchCase{"", false, false, ".", false},
        // Names of any bytes: UTF-8 names by character, others byte by byte.
        MatchCase{"caf?.txt", false, false, "café.txt", true},
        MatchCase{"caf?.txt", false, false, "cafée.txt", false},
        MatchCase{"*", false, false, InvalidUtf8, true},
        MatchCase{"*-name.txt", false, false, InvalidUtf8, true},
        MatchCase{"bad?"
                  "?-name.txt",
                  false, false, InvalidUtf8, true},
        MatchCase{"bad?-name.txt", false, false, InvalidUtf8, false},
        MatchCase{"name", true, false, InvalidUtf8, true},
        MatchCase{"*", false, false, "line\nbreak", true},
        MatchCase{"line?break", false, false, "line\nbreak", true},
        MatchCase{"*", false, false, "\t-leading dash", true}));

TEST(ExpressionForPattern, TurnsWildcardsIntoOneAnchoredExpression) {
    EXPECT_EQ(ExpressionForPattern("*.txt", false), "^.*\\.txt$");
    EXPECT_EQ(ExpressionForPattern("a?c", false), "^a.?c$");
    EXPECT_EQ(ExpressionForPattern("*.txt;*.doc", false), "^(.*\\.txt|.*\\.doc)$");
    EXPECT_EQ(ExpressionForPattern("file(1).txt", false), "^file(1)\\.txt$");
    EXPECT_EQ(ExpressionForPattern("a***b", false), "^a.*b$");
    EXPECT_EQ(ExpressionForPattern("", false), "^$");
    EXPECT_EQ(ExpressionForPattern("a.b*;c", true), "a.b*;c");
}

TEST(FilePattern, RefusesExpressionsTheMatcherCannotRunSafely) {
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"(a)\\1", "back-reference"},
        {"(|)(\\1\\1)*", "back-reference"},
        {std::string(33, '(') + "a" + std::string(33, ')'), "nests groups deeper than 32"},
        {"(.*){1,32767}", "repeat count above 255"},
        {"a{256}", "repeat count above 255"},
        {std::string(100000, 'a'), "longer than 4096"},
        // Repeats inside repeats are copied by the matcher: each alone is allowed, but the
        // products overflow its stack or take it minutes.
        {"(.*){1,255}{1,255}", "multiply"},
        {"((a{1,255}){1,255}){1,255}", "multiply"},
        {"(.*){1,255}+", "multiply"},
        {"((.*){1,127})+((.*){1,127})+", "multiply"},
        {[] {
             std::string chain;
             for (int i = 0; i < 64; ++i)
                 chain += "(.*){1,255}";
             return chain;
         }(),
         "copy more than"},
    };
    for (const auto& [expression, reason] : refused) {
        FilePattern compiled;
        std::string error;
        EXPECT_FALSE(compiled.Compile(expression, false, error)) << expression.substr(0, 60);
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_FALSE(compiled.Compiled());
        EXPECT_FALSE(compiled.Matches("aaaa"));
    }
}

TEST(FilePattern, AcceptsTheLargestSafeExpressions) {
    const std::vector<std::string> accepted = {
        std::string(32, '(') + "a" + std::string(32, ')'),
        "(.*){1,255}",
        "a{255}",
        "((.*){1,15}){1,17}",
        "[0-9]{4}-[0-9]{2}-[0-9]{2}",
        "(.*){1,255}(.*){1,255}(.*){1,255}(.*){1,255}",
        "(ab|cd)+x*",
        "[\\1]",             // a backslash and a digit in brackets are two characters
        "[]\\1]",            // so they are after a leading ]
        "[[:digit:]\\1]{2}", // and after a class, which does not end the brackets
        "\\(1\\)",           // escaped parentheses
        std::string(4000, 'a'),
    };
    for (const std::string& expression : accepted) {
        FilePattern compiled;
        std::string error;
        EXPECT_TRUE(compiled.Compile(expression, false, error))
            << expression.substr(0, 60) << ": " << error;
    }
}

TEST(FilePattern, AnInvalidExpressionGivesTheMatchersOwnMessage) {
    const std::vector<std::tuple<std::string, bool, std::string>> invalid = {
        {"(", true, "Unmatched ( or \\("},
        {"[a", true, "Unmatched [, [^, [:, [., or [="},
        {"file[1.txt", false, "Unmatched [, [^, [:, [., or [="},
        {"a{2,1}", true, "Invalid content of \\{\\}"},
    };
    for (const auto& [pattern, regularExpression, message] : invalid) {
        FilePattern compiled;
        std::string error;
        EXPECT_FALSE(Compile(compiled, pattern, regularExpression, true, error)) << pattern;
        EXPECT_EQ(error, message) << pattern;
        EXPECT_FALSE(compiled.Matches("file[1.txt"));
    }
}

TEST(FilePattern, CanBeCompiledAgainAndMatchesTheNewPatternOnly) {
    FilePattern compiled;
    std::string error;
    ASSERT_TRUE(Compile(compiled, "*.txt", false, false, error));
    ASSERT_TRUE(Compile(compiled, "*.doc", false, false, error));
    EXPECT_TRUE(compiled.Matches("a.doc"));
    EXPECT_FALSE(compiled.Matches("a.txt"));
    compiled.Release();
    EXPECT_FALSE(compiled.Matches("a.doc"));
}

TEST(IsValidUtf8, TellsUtf8FromOtherBytes) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("café \xf0\x9f\x99\x82"));
    EXPECT_FALSE(IsValidUtf8("\xff"));
    EXPECT_FALSE(IsValidUtf8("caf\xc3"));          // cut short
    EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));         // overlong
    EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));     // a surrogate
    EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80")); // beyond U+10FFFF
}

} // namespace
} // namespace quarrow
