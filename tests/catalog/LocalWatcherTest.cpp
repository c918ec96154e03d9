/*
 * Checks that a LocalWatcher keeps a Catalog in step with a real folder tree. The fixture builds a
 * tree with a watched "top" folder and an "outside" folder, and keeps the catalog file in a
 * separate cache tree, outside the watched one. The test fills the catalog from one listing,
 * starts the watcher, then makes each change in turn and waits until the catalog's answers match
 * the disk again.
 */
#include "catalog/LocalWatcher.h"

#include "platform/LocalSystem.h"
#include "support/CatalogFollows.h"
#include "support/TempTree.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>

namespace quarrow {
namespace {

class LocalWatch : public ::testing::Test {
protected:
    LocalWatch() {
        // "outside/packed" exists so that a whole folder, file and all, can later be moved into
        // the watched tree.
        tree_.Folder("top").Folder("top/sub").File("top/a.txt", "a").File("top/sub/b.txt", "bb");
        tree_.Folder("outside").Folder("outside/packed").File("outside/packed/p.txt", "ppp");
    }

    test::TempTree tree_;
    test::TempTree cache_;
    LocalSystem local_;
    CQuarrowDoc document_{local_};
};

// Opening in "a" mode makes the file grow in place, so its size and modified time change without a
// new name.
void Append(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "a");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

TEST_F(LocalWatch, EveryKindOfChangeReachesTheCatalogsAnswers) {
    std::string message;
    auto catalog = Catalog::Open(cache_.Path("catalog.sqlite"), uint64_t{1} << 30, message);
    ASSERT_TRUE(catalog) << message;
    const std::string top = tree_.Path("top") + "/";
    std::string error;
    ASSERT_TRUE(catalog->AddPlace(top, error));
    // The listing goes through the catalog's lister, so the watched tree is in the catalog before
    // the watcher starts.
    test::DiskUsageLines(document_, tree_.Path("top"),
                         catalog->Lister(document_.Network(), Catalog::Answers::Never).get());

    // A change made before the watch starts is caught by its first check of the folders' times.
    tree_.File("top/sub/before-the-watch.txt", "12345");
    LocalWatcher watcher(*catalog, document_.Network(), {top}, std::chrono::hours(1), nullptr);
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"nothing (the first check)", [] {}},
        {"a file created", [&] { tree_.File("top/new.txt", "new"); }},
        {"a file grown", [&] { Append(tree_.Path("top/a.txt"), "more"); }},
        {"a file renamed",
         [&] {
             std::rename(tree_.Path("top/new.txt").c_str(), tree_.Path("top/renamed").c_str());
         }},
        {"a file deleted", [&] { std::remove(tree_.Path("top/sub/b.txt").c_str()); }},
        {"a folder made with a file", [&] { tree_.Folder("top/made").File("top/made/m", "mm"); }},
        {"a whole folder moved in",
         [&] {
             // The moved-in folder was never listed under top, so the watcher has to read it and
             // its file from scratch.
             std::rename(tree_.Path("outside/packed").c_str(),
                         tree_.Path("top/made/packed").c_str());
         }},
        {"a folder moved out",
         [&] { std::rename(tree_.Path("top/made").c_str(), tree_.Path("outside/made").c_str()); }},
        {"a file in a folder moved out and back",
         [&] {
             // The folder comes back under another name, and a file is then made two levels inside
             // it, in a folder that also came back in.
             std::rename(tree_.Path("outside/made").c_str(), tree_.Path("top/back").c_str());
             tree_.File("top/back/packed/late.txt", "late");
         }},
    };
    // The steps depend on one another: new.txt must exist to be renamed, and "made" must be moved
    // out before it can come back.
    for (const auto& step : changes) {
        SCOPED_TRACE(step.what);
        step.change();
        // Bounded: the watcher reads a changed folder well within a second; the limit leaves
        // room for a busy machine.
        test::ExpectCatalogFollows(document_, *catalog, document_.Network(), tree_.Path("top"),
                                   test::PollLimit);
    }
    // One place was given to the watcher, so one state is expected.
    ASSERT_EQ(watcher.States().size(), 1u);
    EXPECT_TRUE(watcher.States()[0].live) << watcher.States()[0].why;
}

} // namespace
} // namespace quarrow
