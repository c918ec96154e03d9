// Trees that try to break the command line: a chain of folders deeper than any path, walked by
// every command at a 256 KiB stack; a server whose every folder holds another, and one folder
// of two million entries, both refused at their bounds with a clear reason while the rest of
// the run goes on.

#include "support/DeepChain.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

using test::ProgramOutcome;
using test::TempTree;

class HostileTree : public testing::Test {
protected:
    HostileTree() { home_.Folder("config"); }

    // quarrow-cli with args, its network through the stand-in helper.
    ProgramOutcome Run(const std::vector<std::string>& args) const {
        return test::RunProgram(QUARROW_CLI, args, Environment());
    }
    // The same with every thread's stack at 256 KiB, as `ulimit -s 256` sets it.
    ProgramOutcome RunOnSmallStack(std::vector<std::string> args) const {
        args.insert(args.begin(), {"-c", "ulimit -s 256 && exec \"$0\" \"$@\"", QUARROW_CLI});
        return test::RunProgram("/bin/sh", args, Environment());
    }

    TempTree home_;
    TempTree tree_;

private:
    [[nodiscard]] std::vector<std::string> Environment() const {
        return {"HOME=" + home_.Root(), "XDG_CONFIG_HOME=" + home_.Path("config"), "LC_ALL=C.UTF-8",
                "QUARROW_DISCOVERY=off", "QUARROW_SMB_HELPER=" + std::string(FAKE_SMB_HELPER)};
    }
};

TEST_F(HostileTree, AChainOf20000LevelsIsWalkedByEveryCommandAtA256KiBStack) {
    const test::DeepChain chain(tree_.Root(), 20000);
    const std::string saved = home_.Path("saved.txt");
    const ProgramOutcome found = RunOnSmallStack({"find", "-j", "2", "*", tree_.Root()});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, chain.FilePath() + "\n");

    // Kept in the result tree, sorted and saved (the tree printed would take 400 MB of indent).
    const ProgramOutcome kept =
        RunOnSmallStack({"find", "-j", "2", "--sort", "name", "--save", saved, "f", tree_.Root()});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(kept.out, chain.FilePath() + "\n");
    EXPECT_EQ(test::ReadWholeFile(saved), chain.FilePath() + "\r\n");

    const ProgramOutcome measured = RunOnSmallStack({"du", "-j", "2", tree_.Root()});
    EXPECT_EQ(measured.status, 0) << measured.err;
    EXPECT_NE(measured.out.find("  d\t"), std::string::npos) << measured.out.substr(0, 500);
}

// The stand-in server's shares: endless nests a folder "d" in every folder; wide lists two
// million files in one folder.
TEST_F(HostileTree, EndlessAndHugeServersAreRefusedAtTheirBoundsWithTheReason) {
    std::string nested = "//127.0.0.1/endless/";
    for (int level = 4; level < 300; ++level) // the share is the fourth level below the Desktop
        nested += "d/";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"du", "--nesting-limit", "300", "//127.0.0.1/endless/"},
         "cannot read " + nested + "d/: Nested more than 300 levels deep: not entered\n"},
        {{"find", "--nesting-limit", "300", "*", "//127.0.0.1/endless/"},
         "cannot read " + nested + "d/: Nested more than 300 levels deep: not entered\n"},
        {{"ls", "//127.0.0.1/wide/"},
         "cannot list //127.0.0.1/wide/: Holds more than 1000000 entries: not listed\n"},
        {{"du", "--listing-limit", "5000", "//127.0.0.1/wide/"},
         "cannot read //127.0.0.1/wide/: Holds more than 5000 entries: not listed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const ProgramOutcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "quarrow-cli: " + c.message);
    }
}

TEST_F(HostileTree, ALocalFolderPastTheListingBoundIsSkippedAndTheRestIsFound) {
    tree_.Folder("big").File("big/1").File("big/2").File("big/3").File("big/4");
    tree_.Folder("small").File("small/1");
    const ProgramOutcome found =
        Run({"find", "-j", "0", "--listing-limit", "3", "*", tree_.Root()});
    EXPECT_EQ(found.status, 2);
    EXPECT_EQ(found.err, "quarrow-cli: cannot read " + tree_.Path("big/") +
                             ": Holds more than 3 entries: not listed\n");
    EXPECT_EQ(found.out, tree_.Path("small/1") + "\n");

    const ProgramOutcome listed = Run({"ls", "--listing-limit", "3", tree_.Path("big")});
    EXPECT_EQ(listed.status, 2);
    EXPECT_EQ(listed.err, "quarrow-cli: cannot list " + tree_.Path("big") +
                              ": Holds more than 3 entries: not listed\n");
}

} // namespace
} // namespace quarrow
