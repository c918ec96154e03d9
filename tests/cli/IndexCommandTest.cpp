#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <fstream>
#include <gtest/gtest.h>

namespace quarrow {
namespace {

using test::ProgramOutcome;
using test::TempTree;

// quarrow-cli with a home and a cache of its own, where its catalog lives.
class IndexCommand : public testing::Test {
protected:
    IndexCommand() {
        tree_.Folder("docs").Folder("docs/sub").File("docs/a.c", "aaaa").File("docs/sub/b.c", "bb");
        tree_.Folder("other").File("other/o.c", "o");
    }

    ProgramOutcome Run(const std::vector<std::string>& args) {
        return test::RunProgram(
            QUARROW_CLI, args,
            {"HOME=" + home_.Root(), "XDG_CACHE_HOME=" + home_.Path("cache"), "LC_ALL=C.UTF-8"});
    }
    std::string Place(const std::string& relative) { return tree_.Path(relative) + "/"; }

    TempTree home_;
    TempTree tree_;
};

TEST_F(IndexCommand, AddsListsAnswersFromAndRemovesAPlace) {
    // Without a catalog, find walks and makes none.
    EXPECT_EQ(Run({"find", "--catalog", "*.c", tree_.Path("docs")}).status, 0);
    EXPECT_FALSE(std::ifstream(home_.Path("cache/quarrow/catalog.sqlite")).good());

    ProgramOutcome added = Run({"index", "add", tree_.Path("docs")});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, Place("docs") + "\t2 folders read\n");
    ProgramOutcome listed = Run({"index", "list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(listed.out.starts_with(Place("docs") + "\t2 files\t6 B\t20")) << listed.out;

    // --catalog answers with what the catalog holds, and says so; --walk reads the disk, and
    // the catalog learns from that walk.
    tree_.File("docs/sub/new.c", "n");
    ProgramOutcome answered =
        Run({"find", "-j1", "--catalog", "--tree", "*.c", tree_.Path("docs")});
    EXPECT_EQ(answered.status, 0);
    EXPECT_EQ(answered.out.find("new.c"), std::string::npos) << answered.out;
    EXPECT_NE(answered.err.find("answered from the catalog as read"), std::string::npos)
        << answered.err;
    ProgramOutcome walked = Run({"find", "--walk", "*.c", tree_.Path("docs")});
    EXPECT_NE(walked.out.find("new.c"), std::string::npos);
    EXPECT_EQ(walked.err, "");
    ProgramOutcome du = Run({"du", "--catalog", tree_.Path("docs")});
    EXPECT_NE(du.out.find("new.c"), std::string::npos) << du.out;
    EXPECT_NE(du.out.find("7 B"), std::string::npos) << du.out;

    // A start outside every indexed place is walked, whatever the options.
    ProgramOutcome outside = Run({"find", "--catalog", "*.c", tree_.Path("other")});
    EXPECT_EQ(outside.out, tree_.Path("other/o.c") + "\n");
    EXPECT_EQ(outside.err, "");

    EXPECT_EQ(Run({"index", "update"}).status, 0);
    ProgramOutcome removed = Run({"index", "remove", tree_.Path("docs")});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(Run({"index", "list"}).out, "");
}

TEST_F(IndexCommand, RefusesWhatItCannotIndexInWords) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"index", "add", tree_.Path("docs/a.c")},
         "only folders, drives, shares and servers can be indexed"},
        {{"index", "add", tree_.Path("missing")}, "missing"},
        {{"index", "remove", tree_.Path("docs")}, "not an indexed place"},
        {{"index", "update", tree_.Path("docs")}, "not an indexed place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramOutcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
    }
}

TEST_F(IndexCommand, SetsADamagedCatalogAsideAndGoesOn) {
    home_.Folder("cache").Folder("cache/quarrow");
    home_.File("cache/quarrow/catalog.sqlite", "this is no database");
    ProgramOutcome found = Run({"find", "-j1", "--catalog", "*.c", tree_.Path("docs")});
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out, tree_.Path("docs/sub/b.c") + "\n" + tree_.Path("docs/a.c") + "\n");
    EXPECT_NE(found.err.find("was set aside as"), std::string::npos) << found.err;
    EXPECT_EQ(Run({"index", "add", tree_.Path("docs")}).status, 0);
    EXPECT_EQ(Run({"index", "list"}).err, "");
}

} // namespace
} // namespace quarrow
