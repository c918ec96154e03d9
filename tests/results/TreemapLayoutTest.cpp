/*
 * Tests the treemap layout against hand-built snapshot trees, and tests the result tree's
 * snapshots against their own tree. MakeSnapshot turns a flat list of Items into a breadth-first
 * ResultTreeSnapshot with summed folder sizes, which TreemapLayout::Build then lays out.
 * ExpectSoundLayout checks each folder tile's children for containment, proportional area, full
 * coverage and no overlap. A parameterized suite runs these checks over several fixtures, two
 * canvas sizes and two roots. Further tests cover squareness, Rest tiles, empty or cancelled
 * builds, and snapshots taken while another thread fills and clears a ResultTree.
 */
#include "search/TreemapLayout.h"

#include "ResultChains.h"
#include "search/ResultTree.h"
#include "search/ResultTreeSnapshot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace quarrow {
namespace {

// A fixture tree: items by their parent (earlier in the list), the root first; folders sum
// their files as the result tree does.
struct Item {
    // Index of the item's parent in the list. Only the root keeps -1, and MakeSnapshot never reads
    // the root's parent.
    int parent = -1;
    uint64_t size = 0; // files only
    // False makes a folder, whose own size is ignored and replaced by the sum of everything
    // beneath it.
    bool file = true;
};

// Builds the snapshot in two passes: sizes bottom-up, then nodes breadth-first, so each node's
// children take consecutive indices.
ResultTreeSnapshot MakeSnapshot(const std::vector<Item>& items) {
    std::vector<std::vector<int>> children(items.size());
    std::vector<uint64_t> sums(items.size(), 0);
    // Walks backwards down to index 1, so each child is finished before its earlier parent takes
    // its sum; Files({6, 6, 4}) gives the root 16. The root is skipped because it has no parent to
    // add to.
    for (size_t at = items.size(); at-- > 1;) {
        sums[at] += items[at].file ? items[at].size : 0;
        sums[static_cast<size_t>(items[at].parent)] += sums[at];
    }
    for (size_t at = 1; at < items.size(); ++at)
        children[static_cast<size_t>(items[at].parent)].push_back(static_cast<int>(at));
    ResultTreeSnapshot snapshot;
    // order[i] is the item that snapshot node i shows; the queue grows while it is being walked.
    std::vector<int> order{0}; // breadth first, as the tree's snapshot is
    // The root keeps a default node apart from its size; only children get ids below.
    snapshot.nodes.emplace_back().size = sums[0];
    uint32_t files = 0;
    uint32_t containers = 1;
    for (size_t at = 0; at < order.size(); ++at) {
        const auto item = static_cast<size_t>(order[at]);
        // The node count at this moment is where this node's children are about to be appended,
        // which keeps firstChild and childCount a contiguous range.
        snapshot.nodes[at].firstChild = static_cast<uint32_t>(snapshot.nodes.size());
        snapshot.nodes[at].childCount = static_cast<uint32_t>(children[item].size());
        for (int child : children[item]) {
            SnapshotNode node;
            node.parent = static_cast<uint32_t>(at);
            node.size = sums[static_cast<size_t>(child)];
            // Files and folders are numbered separately in breadth-first order: files from 0 with
            // FileBit set, folders from 1.
            node.id = items[static_cast<size_t>(child)].file
                          ? ResultItemId{files++ | ResultItemId::FileBit}
                          : ResultItemId{containers++};
            snapshot.nodes.push_back(node);
            order.push_back(child);
        }
    }
    return snapshot;
}

struct Box {
    double x, y, w, h;
};

// Gives the area a folder tile leaves to its children. The tile is inset by the border on each
// side, with the header height at the top in place of the border when the tile has a header. An
// unframed tile gives all of itself.
Box Inside(const TreemapTile& tile, bool framed, const TreemapOptions& options) {
    if (!framed)
        return {tile.x, tile.y, tile.w, tile.h};
    const double top = tile.hasHeader ? options.header : options.border;
    return {tile.x + options.border, tile.y + top, tile.w - 2 * options.border,
            tile.h - top - options.border};
}

// The area two tiles share beyond what storing their edges as floats can account for.
double Overlap(const TreemapTile& a, const TreemapTile& b) {
    const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    // The allowance grows with the tiles' sizes; two 100 by 100 tiles may share 0.04 before it
    // counts.
    const double rounding = 1e-4 * (a.w + a.h + b.w + b.h);
    return w > 0 && h > 0 ? std::max(0.0, w * h - rounding) : 0.0;
}

// The properties every layout keeps: every folder's children lie inside its frame without
// overlapping, take all of its inside between them, each in proportion to its size; every item
// of size above 0 is a tile or counted in a Rest, items of size 0 are not.
void ExpectSoundLayout(const ResultTreeSnapshot& snapshot, const TreemapLayout& layout) {
    const std::vector<TreemapTile>& tiles = layout.Tiles();
    const TreemapOptions& options = layout.Options();
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles[0].node, layout.Root());
    for (size_t at = 0; at < tiles.size(); ++at) {
        const TreemapTile& folder = tiles[at];
        if (folder.kind == TreemapTile::Rest) {
            EXPECT_GT(folder.restSize, 0u);
        } else {
            EXPECT_GT(snapshot.nodes[folder.node].size, 0u) << "tile " << at;
        }
        if (folder.kind != TreemapTile::Folder)
            continue;
        const SnapshotNode& node = snapshot.nodes[folder.node];
        // Only the top tile of a layout of the whole tree (node 0) is unframed; a zoomed-in root
        // keeps its frame.
        const Box inside = Inside(folder, at != 0 || layout.Root() != 0, options);
        const double insideArea = inside.w * inside.h;
        // Scaled to the folder, with a floor for tiny folders; an 800 by 600 inside gives 48.01.
        const double tolerance = 1e-4 * insideArea + 1e-2;
        size_t shown = 0;
        size_t nonEmpty = 0;
        // Counts the folder's snapshot children of size above 0, to compare with what its tiles
        // show.
        for (uint32_t child = node.firstChild; child < node.firstChild + node.childCount; ++child)
            nonEmpty += snapshot.nodes[child].size > 0 ? 1 : 0;
        double areaSum = 0;
        for (uint32_t c = folder.firstChild; c < folder.firstChild + folder.childCount; ++c) {
            const TreemapTile& child = tiles[c];
            SCOPED_TRACE("folder tile " + std::to_string(at) + ", child tile " + std::to_string(c));
            EXPECT_EQ(child.depth, folder.depth + 1);
            EXPECT_GE(child.x, inside.x - 1e-3);
            EXPECT_GE(child.y, inside.y - 1e-3);
            EXPECT_LE(child.x + child.w, inside.x + inside.w + 1e-3);
            EXPECT_LE(child.y + child.h, inside.y + inside.h + 1e-3);
            const uint64_t size =
                child.kind == TreemapTile::Rest ? child.restSize : snapshot.nodes[child.node].size;
            if (child.kind == TreemapTile::Rest) {
                EXPECT_EQ(child.node, folder.node);
                // A Rest stands for several children at once, so it adds its count.
                shown += child.restCount;
            } else {
                EXPECT_EQ(snapshot.nodes[child.node].parent, folder.node);
                ++shown;
            }
            // The child's share of the inside. In the 800 by 600 run of the paper's example, a
            // file of 6 among 24 expects 120000.
            const double expected =
                insideArea * static_cast<double>(size) / static_cast<double>(node.size);
            EXPECT_NEAR(double(child.w) * child.h, expected, tolerance);
            areaSum += double(child.w) * child.h;
            // Compares each pair of siblings once, against those laid out before it.
            for (uint32_t other = folder.firstChild; other < c; ++other)
                EXPECT_EQ(Overlap(child, tiles[other]), 0.0) << "against tile " << other;
        }
        // Every child of size above 0 must be shown exactly once, and no empty child may be shown.
        EXPECT_EQ(shown, nonEmpty) << "folder tile " << at;
        // A folder with nothing to show leaves its inside empty, so coverage is checked only when
        // it has something to show.
        if (nonEmpty > 0) {
            EXPECT_NEAR(areaSum, insideArea, tolerance);
        }
    }
}

struct Fixture {
    const char* name;
    std::function<std::vector<Item>()> make;
};

std::vector<Item> Files(std::initializer_list<uint64_t> sizes) {
    // A root folder at index 0, followed by files directly under it.
    std::vector<Item> items{{-1, 0, false}};
    for (uint64_t size : sizes)
        items.push_back({0, size, true});
    return items;
}

const Fixture Fixtures[] = {
    {"the paper's example",
     [] {
         return Files({6, 6, 4, 3, 2, 2, 1});
     }},
    {"zero-size files among others",
     [] {
         return Files({0, 5, 0, 7, 0, 1});
     }},
    {"nested folders with an empty one",
     [] {
         return std::vector<Item>{{-1, 0, false}, {0, 0, false},  {0, 0, false},
                                  {1, 300, true}, {1, 100, true}, {2, 0, true},
                                  {0, 50, true},  {1, 0, false},  {7, 25, true}};
     }},
    {"one huge file and many tiny ones",
     [] {
         // The huge file dwarfs the 20000 one-byte files beside it.
         std::vector<Item> items = Files({1'000'000'000'000});
         for (int i = 0; i < 20000; ++i)
             items.push_back({0, 1, true});
         return items;
     }},
    {"a chain of 5000 nested folders",
     [] {
         std::vector<Item> items{{-1, 0, false}};
         for (int level = 0; level < 5000; ++level) {
             const int folder = static_cast<int>(items.size());
             // The first folder hangs on the root. Each later one hangs on the folder two items
             // back, since every level adds a folder and then its file.
             items.push_back({folder - (level == 0 ? 1 : 2), 0, false});
             items.push_back({folder, 1000, true});
         }
         return items;
     }},
    {"a random tree",
     [] {
         // A fixed seed, so the tree is the same on every run.
         std::mt19937 random(7);
         std::vector<Item> items{{-1, 0, false}};
         std::vector<int> folders{0};
         for (int i = 0; i < 3000; ++i) {
             const int parent = folders[random() % folders.size()];
             // About one item in five is a folder, which may stay empty; files take power-of-two
             // sizes from 1 to 2^29.
             if (random() % 5 == 0) {
                 folders.push_back(static_cast<int>(items.size()));
                 items.push_back({parent, 0, false});
             } else {
                 items.push_back({parent, uint64_t{1} << (random() % 30), true});
             }
         }
         return items;
     }},
};

class TreemapLayoutTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(TreemapLayoutTest, KeepsAreasInsideTheirFoldersAndProportional) {
    const ResultTreeSnapshot snapshot = MakeSnapshot(GetParam().make());
    const std::atomic<bool> cancelled{false};
    // A landscape size and a tall, narrow one.
    for (const auto& [width, height] : {std::pair{800.0, 600.0}, std::pair{37.0, 411.0}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        TreemapOptions options;
        options.width = width;
        options.height = height;
        // The whole tree, then zoomed into the first folder of the top level.
        for (uint32_t root : {0u, 1u}) {
            // Node 1 is the first top-level child; zooming in needs a folder of size above 0.
            if (root >= snapshot.nodes.size() || snapshot.nodes[root].IsFile() ||
                snapshot.nodes[root].size == 0)
                continue;
            const std::optional<TreemapLayout> layout =
                TreemapLayout::Build(snapshot, root, options, cancelled);
            ASSERT_TRUE(layout);
            ExpectSoundLayout(snapshot, *layout);
            // Bounded by the area, however many files there are.
            EXPECT_LE(layout->Tiles().size(), size_t(width * height) + 1);
            // A point in a tile finds the tile, and each node the tile that shows it.
            for (size_t at = 1; at < layout->Tiles().size(); at += 7) {
                const TreemapTile& tile = layout->Tiles()[at];
                // Folder tiles are skipped because their centre can fall inside a child tile;
                // tiles thinner than 0.1 in either direction are skipped too.
                if (tile.kind == TreemapTile::Folder || tile.w < 0.1 || tile.h < 0.1)
                    continue;
                EXPECT_EQ(layout->TileAt(tile.x + tile.w / 2, tile.y + tile.h / 2), int(at));
                if (tile.kind != TreemapTile::Rest) {
                    EXPECT_EQ(layout->TileOf(snapshot, tile.node), int(at));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TreemapLayoutTest, ::testing::ValuesIn(Fixtures),
                         [](const ::testing::TestParamInfo<Fixture>& fixture) {
                             std::string name = fixture.param.name;
                             // Test names may hold only letters, digits and underscores, so the
                             // paper's example runs as the_paper_s_example.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(TreemapLayout, SquarifiedTilesStayCloseToSquare) {
    std::vector<Item> items{{-1, 0, false}};
    for (int i = 0; i < 100; ++i)
        items.push_back({0, 10, true});
    const ResultTreeSnapshot snapshot = MakeSnapshot(items);
    TreemapOptions options;
    options.width = 1000;
    options.height = 500;
    const std::atomic<bool> cancelled{false};
    const auto layout = TreemapLayout::Build(snapshot, 0, options, cancelled);
    ASSERT_TRUE(layout);
    // The root tile plus one per file. Because the whole-tree root has no frame, each file gets
    // 5000 of the 500000 units.
    ASSERT_EQ(layout->Tiles().size(), 101u);
    for (size_t at = 1; at < layout->Tiles().size(); ++at) {
        const TreemapTile& tile = layout->Tiles()[at];
        // A tile of area 5000 at ratio 2 would be 50 by 100.
        EXPECT_LE(std::max(tile.w / tile.h, tile.h / tile.w), 2.0f) << "tile " << at;
    }
}

TEST(TreemapLayout, SmallItemsShareARestAndHiddenNodesFindIt) {
    // One large file and 5000 of a single byte, in a folder beside a large one.
    std::vector<Item> items{{-1, 0, false}, {0, 0, false}, {0, 0, false}};
    items.push_back({1, 10'000'000, true});
    for (int i = 0; i < 5000; ++i)
        items.push_back({1, 1, true});
    items.push_back({2, 10'000'000, true});
    const ResultTreeSnapshot snapshot = MakeSnapshot(items);
    TreemapOptions options;
    options.width = 400;
    options.height = 300;
    const std::atomic<bool> cancelled{false};
    const auto layout = TreemapLayout::Build(snapshot, 0, options, cancelled);
    ASSERT_TRUE(layout);
    const auto rest =
        std::find_if(layout->Tiles().begin(), layout->Tiles().end(),
                     [](const TreemapTile& t) { return t.kind == TreemapTile::Rest; });
    ASSERT_NE(rest, layout->Tiles().end());
    // All 5000 one-byte files are counted in a single Rest, whose size is their total.
    EXPECT_EQ(rest->restCount, 5000u);
    EXPECT_EQ(rest->restSize, 5000u);
    // A one-byte file: its folder is node 1, its files follow the two folders' nodes.
    const uint32_t tiny = snapshot.nodes[1].firstChild + 1;
    ASSERT_EQ(snapshot.nodes[tiny].size, 1u);
    EXPECT_EQ(layout->TileOf(snapshot, tiny), int(rest - layout->Tiles().begin()));
    EXPECT_LT(layout->Tiles().size(), 10u);
}

TEST(TreemapLayout, EmptyTreesAndCancelledLayoutsGiveNothing) {
    TreemapOptions options;
    options.width = 100;
    options.height = 100;
    std::atomic<bool> cancelled{false};
    const auto empty = TreemapLayout::Build(MakeSnapshot(Files({0, 0})), 0, options, cancelled);
    // An empty tree still builds, to a layout with no tiles.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Tiles().empty());
    EXPECT_EQ(empty->TileAt(50, 50), -1);
    // No area at all.
    options.width = 0;
    const auto flat = TreemapLayout::Build(MakeSnapshot(Files({1})), 0, options, cancelled);
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->Tiles().empty());
    options.width = 100;
    cancelled = true;
    // Of these three cases, only cancellation yields no layout at all.
    EXPECT_FALSE(TreemapLayout::Build(MakeSnapshot(Files({1, 2})), 0, options, cancelled));
}

TEST(ResultTreeSnapshot, CopiesStructureSizesAndTypes) {
    ResultTree tree;
    const uint64_t start = tree.Revision();
    tree.AddSearchResult(test::LocalFile("/data/a/", "one.TXT", 10), false);
    tree.AddSearchResult(test::LocalFile("/data/a/", "two.txt", 20), false);
    tree.AddSearchResult(test::LocalFile("/data/b/", "three.log", 1000), false);
    tree.AddSearchResult(test::LocalFile("/data/b/", "README", 5), false);
    const uint64_t filled = tree.Revision();
    EXPECT_GT(filled, start);
    tree.BeginRun();
    tree.AddSearchResult(test::LocalFile("/data/a/", "one.TXT", 10), false); // listed already
    // Adding an item that is already listed leaves the revision unchanged.
    EXPECT_EQ(tree.Revision(), filled);

    const ResultTreeSnapshot snapshot = tree.TakeSnapshot();
    EXPECT_EQ(snapshot.revision, filled);
    // Work Area, (/), data, a, b and four files below the root.
    ASSERT_EQ(snapshot.nodes.size(), 10u);
    // 10 + 20 + 1000 + 5.
    EXPECT_EQ(snapshot.nodes[0].size, 1035u);
    std::vector<std::string> seen;
    for (uint32_t at = 1; at < snapshot.nodes.size(); ++at) {
        const SnapshotNode& node = snapshot.nodes[at];
        const SnapshotNode& parent = snapshot.nodes[node.parent];
        EXPECT_GE(at, parent.firstChild);
        EXPECT_LT(at, parent.firstChild + parent.childCount);
        // Each node's id maps back to its own index.
        EXPECT_EQ(snapshot.NodeOf(node.id), at);
        const ResultItemData data = tree.Data(node.id);
        EXPECT_EQ(node.size, data.size);
        EXPECT_EQ(data.parentSize, parent.size);
        seen.push_back(data.name);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Work Area", "(/)", "data", "a", "b", "one.TXT",
                                              "two.txt", "three.log", "README"}));
    // One extension is one type whatever its case; no extension, no type.
    EXPECT_EQ(snapshot.nodes[6].typeKey, snapshot.nodes[7].typeKey);
    EXPECT_NE(snapshot.nodes[6].typeKey, snapshot.nodes[8].typeKey);
    EXPECT_NE(snapshot.nodes[6].typeKey, 0u);
    EXPECT_EQ(snapshot.nodes[9].typeKey, 0u);
    EXPECT_EQ(snapshot.nodes[4].typeKey, 0u); // a folder

    tree.ClearResults();
    EXPECT_GT(tree.Revision(), filled);
    const ResultTreeSnapshot cleared = tree.TakeSnapshot();
    EXPECT_EQ(cleared.nodes.size(), 1u);
    EXPECT_EQ(cleared.nodes[0].size, 0u);
    // Clearing starts a new generation, and ids from the old snapshot no longer resolve.
    EXPECT_GT(cleared.generation, snapshot.generation);
    EXPECT_EQ(cleared.NodeOf(snapshot.nodes[9].id), ResultTreeSnapshot::NoNode);
}

// Copied in slices while workers add to (and once empty) the tree: every copy is still a
// whole tree whose sums are of what it holds.
TEST(ResultTreeSnapshot, CopiesOfAGrowingTreeStayWhole) {
    ResultTree tree;
    std::atomic<bool> done{false};
    // Adds 40 batches of 1000 three-byte files, clears, then adds them again, so the reader sees
    // growth and an emptied tree.
    std::thread writer([&] {
        for (int round = 0; round < 2; ++round) {
            for (int folder = 0; folder < 40; ++folder) {
                std::vector<ResultPathList> batch;
                for (int file = 0; file < 1000; ++file)
                    batch.push_back(test::LocalFile("/data/d" + std::to_string(folder) + "/",
                                                    "f" + std::to_string(file) + ".txt", 3));
                tree.AddSearchResults(batch, false);
            }
            if (round == 0)
                tree.ClearResults();
        }
        done = true;
    });
    size_t copies = 0;
    // Takes at least one copy even if the writer finishes first.
    while (!done || copies == 0) {
        const ResultTreeSnapshot snapshot = tree.TakeSnapshot();
        ++copies;
        for (uint32_t at = 0; at < snapshot.nodes.size(); ++at) {
            const SnapshotNode& node = snapshot.nodes[at];
            ASSERT_EQ(snapshot.NodeOf(node.id), at);
            uint64_t sum = 0;
            for (uint32_t child = node.firstChild; child < node.firstChild + node.childCount;
                 ++child) {
                ASSERT_LT(child, snapshot.nodes.size());
                ASSERT_EQ(snapshot.nodes[child].parent, at);
                sum += snapshot.nodes[child].size;
            }
            if (!node.IsFile()) {
                // A folder's size must equal the sum of its children's sizes in the same copy,
                // never a mix of before and after a batch.
                ASSERT_EQ(node.size, sum);
            }
        }
    }
    writer.join();
    const ResultTreeSnapshot last = tree.TakeSnapshot();
    // Only the second round survives the clear: 40 folders of 1000 files of 3 bytes, 120000.
    EXPECT_EQ(last.nodes[0].size, 40u * 1000u * 3u);
    // The three fixed folders, 40 folders and 40000 files come to 40044 nodes.
    EXPECT_EQ(last.nodes.size(), 1u + 3u + 40u + 40u * 1000u); // the root, Work Area, (/), data
}

} // namespace
} // namespace quarrow
