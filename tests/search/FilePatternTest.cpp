#include "search/FilePattern.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace quarrow {
namespace {

// Compiles a pattern as a search does: wildcards or a regular expression, with or without
// letter case.
bool Compile(FilePattern& compiled, const std::string& pattern, bool regularExpression,
             bool matchCase, std::string& error) {
    return compiled.CompilePattern(pattern, regularExpression, matchCase, error);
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
        // Every other character is itself, however an expression would read it.
        MatchCase{"file(1).txt", false, false, "file(1).txt", true},
        MatchCase{"file(1).txt", false, false, "file1.txt", false},
        MatchCase{"$HOME", false, true, "$HOME", true},
        MatchCase{"$HOME", false, false, "home", false},
        MatchCase{"^*", false, false, "^caret", true}, MatchCase{"^*", false, false, "a", false},
        MatchCase{"*|*", false, false, "a|b", true}, MatchCase{"*|*", false, false, "ab", false},
        MatchCase{"[ab]*", false, false, "[ab]-side", true},
        MatchCase{"[ab]*", false, false, "b-side", false},
        MatchCase{"file[1.txt", false, false, "file[1.txt", true},
        MatchCase{"a+b{2}\\x", false, false, "a+b{2}\\x", true},
        MatchCase{"a+b{2}\\x", false, false, "aabb\\x", false},
        MatchCase{"*.tar.gz", false, false, "a.tar.gz", true},
        MatchCase{"*.tar.gz", false, false, "a.tarxgz", false},
        MatchCase{"(?i)*", false, true, "(i)x", true}, MatchCase{"(?i)*", false, true, "X", false},
        MatchCase{"a.*;b", false, false, "a.x", true},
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
        MatchCase{"bad?-name.txt", false, false, InvalidUtf8, false},
        MatchCase{"name", true, false, InvalidUtf8, true},
        MatchCase{"*", false, false, "line\nbreak", true},
        MatchCase{"line?break", false, false, "line\nbreak", true},
        MatchCase{"*", false, false, "\t-leading dash", true},
        // A name is one line: "^" and "$" hold only at its ends.
        MatchCase{"^break", true, false, "line\nbreak", false},
        MatchCase{"line$", true, false, "line\nbreak", false},
        MatchCase{"*.txt", false, false, "a.txt\nb", false},
        // One character of a UTF-8 name, however many bytes it takes.
        MatchCase{"?", false, false, "é", true},
        MatchCase{"?", false, false, "\xf0\x9f\x99\x82", true},
        MatchCase{"^.$", true, false, "日", true}, MatchCase{"^.$", true, false, "ab", false},
        // Letter case beyond ASCII, both ways, unless case matters.
        MatchCase{"ÉTÉ", false, false, "été", true}, MatchCase{"été", false, false, "ÉTÉ", true},
        MatchCase{"ÉTÉ", false, true, "été", false},
        MatchCase{"straße*", false, false, "STRAẞE.txt", true},
        MatchCase{"[[:alpha:]]+-ΣΟΦΙΑ", true, false, "x-σοφια", true},
        // Byte by byte where the name is not UTF-8: "?" is one byte, names mix both.
        MatchCase{"bad?"
                  "?-name.txt",
                  false, false, InvalidUtf8, true},
        MatchCase{"*\xff*", false, false, InvalidUtf8, true},
        MatchCase{"é*", false, false, "é\xff", true},
        // A pattern that is not UTF-8 itself matches byte by byte too.
        MatchCase{"\xff\xfe", true, false, InvalidUtf8, true},
        MatchCase{"bad\xff*", false, false, InvalidUtf8, true},
        MatchCase{"bad\xff*", false, false, "bad-name.txt", false},
        // Heavy-looking patterns give the right answer on long names.
        MatchCase{"(a|aa)*b", true, true, std::string(254, 'a'), false},
        MatchCase{"(a|aa)*b", true, true, std::string(254, 'a') + "b", true},
        MatchCase{"(x+x+)+y", true, true, std::string(255, 'x'), false},
        MatchCase{"*a*a*a*a*a*b", false, true, std::string(100, 'a') + "b", true},
        MatchCase{"*a*a*a*a*a*b", false, true, "ab", false}));

TEST(ExpressionForPattern, TurnsWildcardsIntoOneAnchoredExpression) {
    EXPECT_EQ(ExpressionForPattern("*.txt", false), "^.*\\.txt$");
    EXPECT_EQ(ExpressionForPattern("a?c", false), "^a.?c$");
    EXPECT_EQ(ExpressionForPattern("*.txt;*.doc", false), "^(.*\\.txt|.*\\.doc)$");
    EXPECT_EQ(ExpressionForPattern("file(1).txt", false), "^file\\(1\\)\\.txt$");
    EXPECT_EQ(ExpressionForPattern("$[x]{2}^|+\\", false), "^\\$\\[x\\]\\{2\\}\\^\\|\\+\\\\$");
    EXPECT_EQ(ExpressionForPattern("a***b", false), "^a.*b$");
    EXPECT_EQ(ExpressionForPattern("", false), "^$");
    EXPECT_EQ(ExpressionForPattern("a.b*;c", true), "a.b*;c");
}

TEST(FilePattern, RefusesBackReferencesAndPatternsTooLargeToMatchQuickly) {
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"(a)\\1", "back-references such as \\1 are not supported"},
        {"(|)(\\1\\1)*", "back-references such as \\1 are not supported"},
        // Inside brackets a backslash escapes, unlike POSIX brackets where it is a character.
        {"[x\\2]", "back-references such as \\2 are not supported"},
        {"\\d", "invalid escape sequence: \\d (write \\\\ for a backslash)"},
        {std::string(100000, 'a'), "longer than 4096"},
        {"(.*){1,32767}", "invalid repetition size: {1,32767} (counts run from 0 to 1000"},
        {"((a{1,100}){1,100})", "invalid repetition size: {1,100}"},
        // Counts too long for RE2 to read are refused as 1001 is, not taken as text.
        {"a{1001}", "invalid repetition size: {1001} (counts run from 0 to 1000"},
        {"a{99999999999}", "invalid repetition size: {99999999999} (counts run from 0 to 1000"},
        {"a{2,99999999999}", "invalid repetition size: {2,99999999999}"},
        {"(x|[{]){99999999999,}", "invalid repetition size: {99999999999,}"},
        // Each accepted by the parser, but compiled too large to match every name quickly.
        {"(.?){1000}x", "too large to match quickly"},
        {".{1000}", "too large to match quickly"},
        {".{1,800}", "too large to match quickly"},
        {"a{1000}b{1000}c{1000}d{1000}e{1000}f{1000}", "too large to match quickly"},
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

TEST(FilePattern, AcceptsDeepNestingLargeCountsAndLongPatterns) {
    // Limits that only protected the previous matcher's stack are gone.
    const std::vector<std::string> accepted = {
        std::string(1000, '(') + "a" + std::string(1000, ')'),
        "a{1000}",
        "((.*){1,15}){1,10}",
        "[0-9]{4}-[0-9]{2}-[0-9]{2}",
        "(ab|cd)+x*",
        "[[:alpha:]]*[[:digit:]]{1,200}",
        "[]x]",    // a leading ] is a member
        "\\(1\\)", // escaped parentheses
        "a**",     // repeated repeats
        "[a\\\\]", // a backslash in brackets, escaped
        "a\\{99999999999}",
        "[{]99999999999}",
        "a{x}",
        "a{,5}", // braces that repeat nothing
        std::string(4096, 'a'),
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
        {"(", true, "missing ): ("},
        {"[a", true, "missing ]: [a"},
        // A bracket expression cut off after a '-' is unclosed too, not a matter of UTF-8.
        {"[a-", true, "missing ]: [a-"},
        {"x[[:alpha:]-", true, "missing ]: [[:alpha:]-"},
        {"[]-", true, "missing ]: []-"},
        {"*a", true, "no argument for repetition operator: *"},
        {"[z-a]", true, "invalid character class range: z-a"},
    };
    for (const auto& [pattern, regularExpression, message] : invalid) {
        FilePattern compiled;
        std::string error;
        EXPECT_FALSE(Compile(compiled, pattern, regularExpression, true, error)) << pattern;
        EXPECT_EQ(error, message) << pattern;
        EXPECT_FALSE(compiled.Matches("file[1.txt"));
    }
}

TEST(FilePattern, AWildcardRefusalSpeaksOfWhatWasTyped) {
    FilePattern compiled;
    std::string error;
    // The bound is on the typed text, though its expression is twice as long.
    EXPECT_TRUE(Compile(compiled, std::string(4096, '('), false, true, error)) << error;
    EXPECT_TRUE(compiled.Matches(std::string(4096, '(')));
    EXPECT_FALSE(Compile(compiled, std::string(4097, '['), false, true, error));
    EXPECT_EQ(error, "the pattern is longer than 4096 characters");
    EXPECT_FALSE(Compile(compiled, std::string(1000, '?') + "[$", false, true, error));
    EXPECT_EQ(error.find_first_of("[$\\"), std::string::npos) << error;
}

TEST(FilePattern, OneCompiledPatternServesSeveralThreadsAtOnce) {
    FilePattern compiled;
    std::string error;
    ASSERT_TRUE(Compile(compiled, "*é*.txt;*[0-9]?", false, false, error)) << error;
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        std::string name = std::string(static_cast<size_t>(i % 60), 'x');
        name += i % 3 == 0 ? "É" : "e";
        name += i % 5 == 0 ? "\xff" : "";
        name += i % 2 == 0 ? ".TXT" : std::to_string(i);
        names.push_back(name);
    }
    std::vector<char> expected;
    for (const std::string& name : names)
        expected.push_back(compiled.Matches(name));
    // Fresh matcher states are built while the threads run: compile again first.
    ASSERT_TRUE(Compile(compiled, "*é*.txt;*[0-9]?", false, false, error)) << error;
    std::vector<std::vector<char>> seen(4);
    std::vector<std::thread> threads;
    for (auto& answers : seen)
        threads.emplace_back([&compiled, &names, &answers] {
            for (int round = 0; round < 5; ++round)
                for (const std::string& name : names)
                    answers.push_back(compiled.Matches(name));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<char>& answers : seen)
        for (size_t i = 0; i < answers.size(); ++i)
            ASSERT_EQ(answers[i], expected[i % names.size()]) << names[i % names.size()];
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
