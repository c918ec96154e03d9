#pragma once

#include "search/ResultTreeSnapshot.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace quarrow {

// How a treemap is laid out, in pixels.
struct TreemapOptions {
    double width = 0;
    double height = 0;
    double border = 1;          // a folder's frame on each side
    double header = 14;         // the strip above a folder's contents that carries its name
    double headerMinWidth = 48; // narrower folders get a plain border instead of a header
    // A child with less area than this is not laid out by itself: it and the smaller ones after
    // it share one tile (a Rest), so the number of tiles is bounded by the area, whatever the
    // number of files.
    double minArea = 1.0;
    // A folder whose inside would be narrower or lower than this is shown as one block.
    double minInside = 2.0;
};

// One rectangle of a treemap.
struct TreemapTile {
    enum Kind : uint8_t {
        File,   // a file: its area is its share of its folder's
        Folder, // a folder laid out inside its frame: its children's tiles follow
        Block,  // a folder too small to show what it holds
        Rest,   // the remaining children of a folder, each too small for a tile
    };
    float x = 0, y = 0, w = 0, h = 0;
    uint32_t node = 0;       // the snapshot node; for a Rest, the folder whose children it holds
    uint32_t firstChild = 0; // a Folder's children: tiles [firstChild, firstChild + childCount)
    uint32_t childCount = 0;
    uint32_t restCount = 0; // a Rest: how many children it stands for
    uint64_t restSize = 0;  // a Rest: their total size
    uint16_t depth = 0;     // 0 for the root tile
    Kind kind = File;
    bool hasHeader = false; // a Folder whose top strip carries its name
    [[nodiscard]] bool Contains(double px, double py) const {
        return px >= x && py >= y && px < double(x) + w && py < double(y) + h;
    }
};

// A squarified treemap (Bruls, Huizing and van Wijk) of a snapshot's subtree: every file a
// rectangle whose area is its share of its folder's inside, every folder a frame around its
// children, the children of a folder laid out from the largest in rows that keep their
// rectangles as close to square as the algorithm finds. Items of size 0 get no tile.
//
// Plain data: Build runs on any thread (a worker, so that the window stays responsive) and
// looks at cancelled between folders; the result is read-only after that.
class TreemapLayout {
public:
    // Lays out the subtree of root (a snapshot node) in a width x height area; nothing when
    // cancelled became true first. With nothing of size above 0 the layout has no tiles.
    [[nodiscard]] static std::optional<TreemapLayout> Build(const ResultTreeSnapshot& snapshot,
                                                            uint32_t root,
                                                            const TreemapOptions& options,
                                                            const std::atomic<bool>& cancelled);

    // Tiles in breadth-first order: the root first, a folder's children together after it.
    [[nodiscard]] const std::vector<TreemapTile>& Tiles() const { return tiles_; }
    [[nodiscard]] uint32_t Root() const { return root_; }
    [[nodiscard]] const TreemapOptions& Options() const { return options_; }
    // The deepest tile under a point, -1 for none.
    [[nodiscard]] int TileAt(double x, double y) const;
    // The tile that shows a node of the snapshot the layout was built from: its own, or, when
    // it has none (too small, inside a Block or a Rest), the Rest or Block that holds it; -1
    // when it is outside the laid-out subtree.
    [[nodiscard]] int TileOf(const ResultTreeSnapshot& snapshot, uint32_t node) const;

private:
    uint32_t root_ = 0;
    TreemapOptions options_;
    std::vector<TreemapTile> tiles_;
    std::vector<int32_t> nodeTiles_; // the tile of each snapshot node, -1 for none
};

} // namespace quarrow
