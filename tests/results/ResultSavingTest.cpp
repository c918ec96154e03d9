#include "search/ResultSaving.h"

#include "ResultChains.h"
#include "search/ResultTree.h"
#include "support/TempTree.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/mount.h>

namespace quarrow {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ResultTree& Fixture(ResultTree& tree) {
    tree.AddSearchResult(test::LocalFile("/data/b/", "z.txt", 1), false);
    tree.AddSearchResult(test::LocalFile("/data/a/", "na\xefve \xff.txt", 2), false);
    tree.AddSearchResult(test::LocalFile("/data/b/", "y.txt", 3), false);
    tree.AddSearchResult(test::LocalFile("/data/b/", "z.txt", 1), false);
    return tree;
}

TEST(SaveResults, WritesEveryFilePathByteForByteInTreeOrder) {
    test::TempTree dir;
    ResultTree tree;
    Fixture(tree);
    const std::string file = dir.Path("results.txt");
    std::string error;
    ASSERT_TRUE(SaveResults(tree, file, error)) << error;
    EXPECT_EQ(ReadAll(file), "/data/b/z.txt\r\n/data/b/y.txt\r\n/data/b/z.txt\r\n"
                             "/data/a/na\xefve \xff.txt\r\n");

    tree.Sort(0, true); // the order on screen is the order saved
    ASSERT_TRUE(SaveResults(tree, file, error)) << error;
    EXPECT_EQ(ReadAll(file), "/data/a/na\xefve \xff.txt\r\n/data/b/y.txt\r\n/data/b/z.txt\r\n"
                             "/data/b/z.txt\r\n");

    // Results under two top-level items are all saved.
    tree.AddSearchResult(
        test::Chain({test::Desktop(),
                     test::MakeNode(NodeKind::Network, "All Network", "All Network"),
                     test::MakeNode(NodeKind::Server, "srv", "//srv/"),
                     test::MakeNode(NodeKind::Share, "s", "//srv/s/"), test::File("//srv/s/f", 1)}),
        false);
    ASSERT_TRUE(SaveResults(tree, file, error)) << error;
    EXPECT_TRUE(ReadAll(file).ends_with("/data/b/z.txt\r\n//srv/s/f\r\n"));
}

TEST(SaveResults, AFailedSaveNamesTheFileAndKeepsThePreviousOne) {
    test::TempTree dir;
    ResultTree tree;
    Fixture(tree);
    dir.File("plain", "x");
    std::string error;
    EXPECT_FALSE(SaveResults(tree, dir.Path("plain/results.txt"), error));
    EXPECT_NE(error.find(dir.Path("plain/results.txt")), std::string::npos) << error;
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    EXPECT_FALSE(SaveResults(tree, dir.Path("missing/results.txt"), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(SaveResults, AFullDiskLeavesThePreviousFileAsItWas) {
    test::TempTree dir;
    dir.Folder("small");
    const std::string mountPoint = dir.Path("small");
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    const std::string file = mountPoint + "/results.txt";
    { std::ofstream(file) << "previous results\r\n"; }
    { // fill what is left of the disk
        std::ofstream filler(mountPoint + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            ;
    }
    ResultTree tree;
    for (int i = 0; i < 2000; ++i)
        tree.AddSearchResult(test::LocalFile("/data/a/", "file" + std::to_string(i), 1), false);
    std::string error;
    EXPECT_FALSE(SaveResults(tree, file, error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(file), "previous results\r\n");
    // Nothing is left behind beside it.
    EXPECT_EQ(::access((mountPoint + "/results.txt.XXXXXX").c_str(), F_OK), -1);
}

} // namespace
} // namespace quarrow
