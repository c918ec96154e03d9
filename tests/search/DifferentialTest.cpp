// The files a search finds, compared with what GNU find finds for the same name pattern on the
// same tree. find is asked folder by folder, from inside the folder, so that it matches the
// name alone; names that are UTF-8 are matched as characters (find in C.UTF-8), others byte by
// byte (find in C).

#include "EngineRun.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <set>

namespace quarrow {
namespace {

using test::TempTree;

struct Case {
    const char* pattern;
    bool regularExpression;
    bool matchCase;
    const char* findName; // the same names as a POSIX extended expression for find's -regex
};

// A wildcard "*" becomes "[^/]*" and "?" becomes "[^/]?", that is, one character or none. Since
// find's -regex must match the whole "./name", unanchored regular expressions get "[^/]*" on the
// sides they leave open. Cases[5] is "*", which the fixture test uses to list every file.
const Case Cases[] = {
    {"*.txt", false, false, "[^/]*\\.txt"},
    {"*.txt", false, true, "[^/]*\\.txt"},
    {"a?c", false, false, "a[^/]?c"},
    {"*.txt;*.doc", false, true, "([^/]*\\.txt|[^/]*\\.doc)"},
    {"caf?.*", false, false, "caf[^/]?\\.[^/]*"},
    {"*", false, false, "[^/]*"},
    {"*bad*", false, false, "[^/]*bad[^/]*"},
    {"file(1)*", false, false, "file\\(1\\)[^/]*"},
    {"[a-z]*;$*;^*", false, false, "(\\[a-z\\][^/]*|\\$[^/]*|\\^[^/]*)"},
    {"txt", true, false, "[^/]*txt[^/]*"},
    {"^[a-c]+$", true, true, "[a-c]+"},
    {"(1)", true, true, "[^/]*1[^/]*"},
    {"é|\\.DOC$", true, false, "([^/]*é[^/]*|[^/]*\\.doc)"},
    {"^[^.]+$", true, false, "[^./]+"},
};

// Names that are not UTF-8 hold one of these bytes, and nothing else does.
bool IsUtf8Name(const std::string& name) {
    // This holds only for the names built in SetUpTestSuite below, where 0xff and 0xfe are the
    // only bytes put in to make a name not UTF-8.
    return name.find('\xff') == std::string::npos && name.find('\xfe') == std::string::npos;
}

// Splits find's -print0 output. "a\0b\0" gives {"a","b"}, since the loop ends once start reaches
// the size, and empty text gives no items.
std::vector<std::string> SplitAtNul(const std::string& text) {
    std::vector<std::string> items;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\0', start);
        items.push_back(text.substr(start, end - start));
        // With no NUL left, end is npos: substr takes the rest and start jumps to the end.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return items;
}

class Differential : public testing::Test {
protected:
    // The tree is built once for the whole suite: 9 folders, each with 20 stems times 5
    // extensions, makes 900 files, plus top.txt.
    static void SetUpTestSuite() {
        tree_ = new TempTree;
        const std::vector<std::string> folders = {
            "alpha",   "beta gamma",    "beta gamma/Ünïcødé", ".hidden-dir",   "deep",
            "deep/er", "deep/er/still", "new\nline dir",      "bad\xff-folder"};
        const std::vector<std::string> stems = {
            "report",      "Report",    "a",     "ab",      "abc",         "abbc",  "file1",
            "file(1)",     "café",      "CAFÉ",  ".hidden", "spaced name", "x.y.z", "line\nbreak",
            "bad\xfe\xff", "tab\tname", "-dash", "[a-z]x",  "$HOME",       "^caret"};
        const std::vector<std::string> extensions = {".txt", ".TXT", ".doc", ".txt.bak", ""};
        tree_->File("top.txt");
        for (const std::string& folder : folders) {
            tree_->Folder(folder);
            for (const std::string& stem : stems)
                for (const std::string& extension : extensions)
                    tree_->File(folder + "/" + stem + extension);
        }
        // link.txt points to a file, folder-link to a folder and dangling.doc to nothing, so the
        // three kinds of link can be told apart.
        tree_->Symlink("alpha/link.txt", "report.txt").Symlink("alpha/folder-link", "../deep");
        tree_->Symlink("alpha/dangling.doc", "missing");
    }
    static void TearDownTestSuite() {
        delete tree_;
        tree_ = nullptr;
    }

    // Every folder below start (start included), as find lists them.
    static std::vector<std::string> FoldersBelow(const std::string& start) {
        const test::ProgramOutcome outcome = test::RunProgram(
            "/usr/bin/find", {start, "-xdev", "-type", "d", "-print0"}, {"LC_ALL=C"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return SplitAtNul(outcome.out);
    }

    // The files directly in folder whose name find's expression matches.
    static std::vector<std::string> FindIn(const std::string& folder, const Case& c,
                                           const char* locale) {
        // The filter keeps regular files and links, except links whose target is a folder. A
        // dangling link still counts. The expression is prefixed with "\./" because find matches
        // the path "./name".
        const test::ProgramOutcome outcome =
            test::RunProgram("/usr/bin/find",
                             {".",
                              "-mindepth",
                              "1",
                              "-maxdepth",
                              "1",
                              "(",
                              "-type",
                              "f",
                              "-o",
                              "-type",
                              "l",
                              ")",
                              "!",
                              "-xtype",
                              "d",
                              "-regextype",
                              "posix-extended",
                              c.matchCase ? "-regex" : "-iregex",
                              std::string("\\./") + c.findName,
                              "-print0"},
                             {std::string("LC_ALL=") + locale}, folder);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        std::vector<std::string> names;
        for (const std::string& path : SplitAtNul(outcome.out))
            names.push_back(path.substr(2)); // after "./"
        return names;
    }

    // What find finds below the starts for the case, sorted.
    static std::vector<std::string> Expected(const std::vector<std::string>& starts,
                                             const Case& c) {
        // find runs twice per folder: UTF-8 names are taken from the C.UTF-8 run and the others
        // from the C run, as in the header comment. The list is sorted to match EngineSearch's
        // sorted paths.
        std::vector<std::string> paths;
        for (const std::string& start : starts)
            for (const std::string& folder : FoldersBelow(start)) {
                for (const std::string& name : FindIn(folder, c, "C.UTF-8"))
                    if (IsUtf8Name(name))
                        paths.push_back(folder + "/" + name);
                for (const std::string& name : FindIn(folder, c, "C"))
                    if (!IsUtf8Name(name))
                        paths.push_back(folder + "/" + name);
            }
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // It is static so that the tree built in SetUpTestSuite is shared by every test in the suite.
    static TempTree* tree_;
    test::LocalDocument local_;
};

TempTree* Differential::tree_ = nullptr;

TEST_F(Differential, FindsWhatGnuFindFindsForTheSameNames) {
    // The second set starts from several folders at once, including the ones with a 0xff byte and
    // a newline in their names.
    const std::vector<std::vector<std::string>> startSets = {
        {tree_->Root()},
        {tree_->Path("alpha"), tree_->Path("beta gamma"), tree_->Path("bad\xff-folder"),
         tree_->Path("new\nline dir")},
    };
    for (const Case& c : Cases) {
        for (const std::vector<std::string>& starts : startSets) {
            const std::vector<std::string> expected = Expected(starts, c);
            ASSERT_FALSE(expected.empty()) << c.pattern; // each case finds something
            // Each worker count, 0, 1 and 5, has to give the same sorted paths.
            for (int threads : {0, 1, 5}) {
                SearchRequest request;
                request.pattern = c.pattern;
                request.regularExpression = c.regularExpression;
                request.matchCase = c.matchCase;
                EXPECT_EQ(test::EngineSearch(local_.document, request, starts, threads), expected)
                    << "pattern \"" << c.pattern << "\"" << (c.matchCase ? " (case)" : "") << ", "
                    << starts.size() << " start nodes, " << threads << " threads";
            }
        }
    }
}

TEST_F(Differential, TheFixtureHoldsTheNamesItIsMeantToHold) {
    // Guards the comparison above: a fixture that lost its odd names would compare nothing.
    const std::vector<std::string> all = Expected({tree_->Root()}, Cases[5]);
    EXPECT_GT(all.size(), 700u);
    const auto holds = [&](const std::string& relative) {
        return std::find(all.begin(), all.end(), tree_->Path(relative)) != all.end();
    };
    EXPECT_TRUE(holds("bad\xff-folder/bad\xfe\xff.txt"));
    EXPECT_TRUE(holds("new\nline dir/line\nbreak.doc"));
    EXPECT_TRUE(holds(".hidden-dir/.hidden"));
    EXPECT_TRUE(holds("alpha/link.txt"));
    // A link to a folder is left out by -xtype d, just as the search leaves it out.
    EXPECT_FALSE(holds("alpha/folder-link"));
}

} // namespace
} // namespace quarrow
