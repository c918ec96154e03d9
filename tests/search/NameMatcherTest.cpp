/*
 * Checks NameMatcher against FilePattern by compiling the same pattern into both, with the same
 * regular-expression and letter-case flags, and requiring identical answers. The first two tests
 * compare Matches on every name of a fixed list, covering wildcards the quick path decides itself
 * and expressions it hands to the engine. The third requires both to refuse the same bad patterns
 * with the same, non-empty error text. A fresh NameMatcher and FilePattern are built for each
 * pattern, so nothing carries from one case to the next.
 */
#include "search/NameMatcher.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quarrow {
namespace {

// The quick way of matching must give the regular-expression engine's answer for every
// pattern and name: each pattern below is tried on every name, in both letter-case modes.
TEST(NameMatcher, AnswersAsTheSearchPatternDoesForEveryName) {
    // Semicolon-joined lists, lone semicolons and the empty pattern sit beside repeated stars,
    // characters special to regular expressions and a byte that is not valid UTF-8.
    const std::vector<std::string> patterns = {
        "*.c",   "Makefile", "*.c;*.h", "*",      "**",
        "a*b*c", "*ab*ab*",  "*ab*ab",  "ab*ab*", "x;",
        ";",     "",         "*.C",     "make*",  "*file",
        "*k*",   "*s",       "a?c",     "*.[ch]", "f(1).txt",
        "*$*",   "*.TAR.gz", "é*",      "*\xff*", "*.c;Makefile;*.txt",
    };
    // Case variants, partial and repeated matches, invalid UTF-8, a line feed and names holding
    // wildcard characters literally, so a disagreement on any of them fails a pair.
    const std::vector<std::string> names = {
        "a.c",       "A.C",      "b.h",          "Makefile", "makefile", "MAKEFILE",
        "abc",       "aXbYc",    "abab",         "aab",      "ababab",   "ab",
        "x",         "c",        ".c",           "a.cc",     "a.c.bak",  "f(1).txt",
        "$HOME",     "x.tar.GZ", "\xe2\x84\xaa", // KELVIN SIGN: folds to k when case is ignored
        "\xc5\xbf",                              // LATIN SMALL LETTER LONG S: folds to s
        "bad\xff.c", "été.c",    "line\nfeed.c", "a*b*c",    "ac",       "a.[ch]",
    };
    // Both modes run the whole cross product: 25 patterns by 28 names, 700 comparisons per mode
    // and 1400 in all.
    for (const bool matchCase : {false, true}) {
        for (const std::string& pattern : patterns) {
            NameMatcher quick;
            FilePattern engine;
            std::string error;
            // An ASSERT ends the test at a pattern either side refuses, since comparing matches
            // from a failed compile would mean nothing.
            ASSERT_TRUE(quick.Compile(pattern, false, matchCase, error)) << pattern << error;
            ASSERT_TRUE(engine.CompilePattern(pattern, false, matchCase, error)) << error;
            for (const std::string& name : names)
                EXPECT_EQ(quick.Matches(name), engine.Matches(name))
                    << "pattern \"" << pattern << "\" name \"" << testing::PrintToString(name)
                    << "\"" << (matchCase ? " (case)" : "");
        }
    }
}

// The same for regular expressions and wildcards the quick way leaves to the engine, which
// only see the engine when the name holds the strings the expression needs.
TEST(NameMatcher, AnExpressionsPrefilterNeverDropsAMatch) {
    // The bool marks a regular expression; the last three entries are wildcards.
    const std::vector<std::pair<std::string, bool>> patterns = {
        {"\\.[ch]$", true},  {"^lib.*\\.so(\\.[0-9]+)*$", true},
        {"make|file", true}, {"(ab|cd)ef", true},
        {"^a.c$", true},     {"kelvin", true},
        {"ss", true},        {"^$", true},
        {"x{2,}", true},     {"[[:upper:]]{2}", true},
        {"ma?ke", true},     {"a?c", false},
        {"*.c?", false},     {"é*", false},
    };
    // The Kelvin sign bytes and "elvin" form one name by literal concatenation, so with case
    // ignored it can meet "kelvin"; two long s letters likewise face "ss".
    const std::vector<std::string> names = {
        "a.c",
        "A.H",
        "libfoo.so",
        "LIBFOO.SO.1.2",
        "libx.so.a",
        "Makefile",
        "makefile.am",
        "abef",
        "XCDEF",
        "abc",
        "\xe2\x84\xaa"
        "elvin",
        "KELVIN",
        "\xc5\xbf\xc5\xbf",
        "SS",
        "xx",
        "axxb",
        "mke",
        "été.c",
        "bad\xff.c",
        "line\nfeed.c",
        "AB",
        "ac",
        "a.cc",
    };
    for (const bool matchCase : {false, true}) {
        for (const auto& [pattern, regularExpression] : patterns) {
            NameMatcher quick;
            FilePattern engine;
            std::string error;
            ASSERT_TRUE(quick.Compile(pattern, regularExpression, matchCase, error)) << error;
            ASSERT_TRUE(engine.CompilePattern(pattern, regularExpression, matchCase, error));
            for (const std::string& name : names)
                EXPECT_EQ(quick.Matches(name), engine.Matches(name))
                    << "pattern \"" << pattern << "\" name \"" << testing::PrintToString(name)
                    << "\"" << (matchCase ? " (case)" : "");
        }
    }
}

// An unclosed group, a reversed range and a 5000-character wildcard must each be refused by both
// sides.
TEST(NameMatcher, RefusesWhatTheSearchRefusesWithTheSameWords) {
    for (const auto& [pattern, regularExpression] : std::vector<std::pair<std::string, bool>>{
             {"a(", true}, {"[z-a]", true}, {std::string(5000, 'a'), false}}) {
        NameMatcher quick;
        FilePattern engine;
        std::string quickError;
        std::string engineError;
        EXPECT_FALSE(quick.Compile(pattern, regularExpression, false, quickError));
        EXPECT_FALSE(engine.CompilePattern(pattern, regularExpression, false, engineError));
        // Equal text alone would also pass if both left the error empty, hence the check after it.
        EXPECT_EQ(quickError, engineError);
        EXPECT_FALSE(quickError.empty());
    }
}

} // namespace
} // namespace quarrow
