#include "search/TreemapLayout.h"

#include <algorithm>
#include <limits>

namespace quarrow {
namespace {

struct Area {
    double x = 0, y = 0, w = 0, h = 0;
};

// The worst aspect ratio of a row of rectangles with these areas (largest and smallest), laid
// along a side of this length (Bruls, Huizing and van Wijk, "Squarified Treemaps").
double WorstRatio(double largest, double smallest, double rowArea, double side) {
    const double sideSquared = side * side;
    const double rowSquared = rowArea * rowArea;
    return std::max(sideSquared * largest / rowSquared, rowSquared / (sideSquared * smallest));
}

// What lies inside a folder tile's frame; the invisible root of the tree has no frame.
Area Inside(const TreemapTile& tile, bool framed, const TreemapOptions& options) {
    Area inside{tile.x, tile.y, tile.w, tile.h};
    if (!framed)
        return inside;
    const double top = tile.hasHeader ? options.header : options.border;
    inside.x += options.border;
    inside.y += top;
    inside.w -= 2 * options.border;
    inside.h -= top + options.border;
    return inside;
}

// Whether a container's tile of this size opens to show its children, and with a header.
void Classify(TreemapTile& tile, const SnapshotNode& node, const TreemapOptions& options) {
    if (node.IsFile()) {
        tile.kind = TreemapTile::File;
        return;
    }
    tile.hasHeader = tile.w >= options.headerMinWidth && tile.h >= 2 * options.header;
    const double top = tile.hasHeader ? options.header : options.border;
    const bool opens = node.childCount > 0 && tile.w - 2 * options.border >= options.minInside &&
                       tile.h - top - options.border >= options.minInside;
    tile.kind = opens ? TreemapTile::Folder : TreemapTile::Block;
    if (!opens)
        tile.hasHeader = false;
}

} // namespace

std::optional<TreemapLayout> TreemapLayout::Build(const ResultTreeSnapshot& snapshot, uint32_t root,
                                                  const TreemapOptions& options,
                                                  const std::atomic<bool>& cancelled) {
    TreemapLayout layout;
    layout.root_ = root;
    layout.options_ = options;
    const std::vector<SnapshotNode>& nodes = snapshot.nodes;
    if (root >= nodes.size() || nodes[root].size == 0 || !(options.width > 0) ||
        !(options.height > 0))
        return layout;
    layout.nodeTiles_.assign(nodes.size(), -1);

    TreemapTile first;
    first.w = static_cast<float>(options.width);
    first.h = static_cast<float>(options.height);
    first.node = root;
    const bool rootFramed = root != 0; // the tree's own root has no name to show
    if (rootFramed) {
        Classify(first, nodes[root], options);
    } else {
        first.kind = nodes[root].childCount > 0 ? TreemapTile::Folder : TreemapTile::Block;
    }
    layout.tiles_.push_back(first);
    layout.nodeTiles_[root] = 0;

    std::vector<uint32_t> children; // of the folder being laid out, largest first
    // Breadth first over the tiles as they are appended: each Folder appends its children's
    // tiles together, and the loop ends after the last tile, which appends nothing more.
    for (size_t at = 0; at < layout.tiles_.size(); ++at) {
        if (layout.tiles_[at].kind != TreemapTile::Folder)
            continue;
        if (cancelled.load(std::memory_order_relaxed))
            return std::nullopt;
        const TreemapTile folder = layout.tiles_[at];
        const SnapshotNode& folderNode = nodes[folder.node];
        children.clear();
        uint64_t total = 0;
        for (uint32_t child = folderNode.firstChild;
             child < folderNode.firstChild + folderNode.childCount; ++child)
            if (nodes[child].size > 0) {
                children.push_back(child);
                total += nodes[child].size;
            }
        std::sort(children.begin(), children.end(), [&](uint32_t a, uint32_t b) {
            return nodes[a].size != nodes[b].size ? nodes[a].size > nodes[b].size : a < b;
        });
        layout.tiles_[at].firstChild = static_cast<uint32_t>(layout.tiles_.size());
        Area free = Inside(folder, at != 0 || rootFramed, options);
        if (children.empty() || free.w <= 0 || free.h <= 0)
            continue;
        const double scale = free.w * free.h / static_cast<double>(total);
        const auto areaOf = [&](size_t index) {
            return static_cast<double>(nodes[children[index]].size) * scale;
        };
        const auto emit = [&](const Area& area, uint32_t node) -> TreemapTile& {
            TreemapTile& tile = layout.tiles_.emplace_back();
            tile.x = static_cast<float>(area.x);
            tile.y = static_cast<float>(area.y);
            tile.w = static_cast<float>(area.w);
            tile.h = static_cast<float>(area.h);
            tile.node = node;
            tile.depth = static_cast<uint16_t>(folder.depth + 1);
            return tile;
        };

        size_t next = 0;
        while (next < children.size()) {
            if (areaOf(next) < options.minArea || free.w <= 0 || free.h <= 0) {
                // The rest are smaller still (largest first): one tile for all of them.
                if (free.w > 0 && free.h > 0) {
                    TreemapTile& rest = emit(free, folder.node);
                    rest.kind = TreemapTile::Rest;
                    rest.restCount = static_cast<uint32_t>(children.size() - next);
                    for (size_t index = next; index < children.size(); ++index)
                        rest.restSize += nodes[children[index]].size;
                }
                break;
            }
            // The row grows while that makes its worst rectangle more square.
            const double side = std::min(free.w, free.h);
            size_t end = next;
            double rowArea = 0;
            double worst = std::numeric_limits<double>::infinity();
            while (end < children.size() && areaOf(end) >= options.minArea) {
                const double grown = rowArea + areaOf(end);
                const double ratio = WorstRatio(areaOf(next), areaOf(end), grown, side);
                if (end > next && ratio > worst)
                    break;
                rowArea = grown;
                worst = ratio;
                ++end;
            }
            // The row fills a strip along the shorter side; the last row fills what is left,
            // so rounding leaves no gap at the far edge.
            const bool lastRow = end == children.size();
            const bool column = free.w >= free.h;
            const double thickness =
                lastRow ? (column ? free.w : free.h) : rowArea / (column ? free.h : free.w);
            double offset = column ? free.y : free.x;
            const double limit = column ? free.y + free.h : free.x + free.w;
            for (size_t index = next; index < end; ++index) {
                const double length = index + 1 == end ? limit - offset : areaOf(index) / thickness;
                const Area area = column ? Area{free.x, offset, thickness, length}
                                         : Area{offset, free.y, length, thickness};
                offset += length;
                TreemapTile& tile = emit(area, children[index]);
                Classify(tile, nodes[children[index]], options);
                layout.nodeTiles_[children[index]] = static_cast<int32_t>(layout.tiles_.size() - 1);
            }
            if (column) {
                free.x += thickness;
                free.w = std::max(0.0, free.w - thickness);
            } else {
                free.y += thickness;
                free.h = std::max(0.0, free.h - thickness);
            }
            next = end;
        }
        layout.tiles_[at].childCount =
            static_cast<uint32_t>(layout.tiles_.size()) - layout.tiles_[at].firstChild;
    }
    return layout;
}

int TreemapLayout::TileAt(double x, double y) const {
    if (tiles_.empty() || !tiles_[0].Contains(x, y))
        return -1;
    size_t at = 0;
    for (;;) {
        const TreemapTile& tile = tiles_[at];
        if (tile.kind != TreemapTile::Folder)
            return static_cast<int>(at);
        size_t inner = at;
        for (uint32_t child = tile.firstChild; child < tile.firstChild + tile.childCount; ++child)
            if (tiles_[child].Contains(x, y)) {
                inner = child;
                break;
            }
        if (inner == at) // on the frame, or in a gap rounding left
            return static_cast<int>(at);
        at = inner;
    }
}

int TreemapLayout::TileOf(const ResultTreeSnapshot& snapshot, uint32_t node) const {
    if (node >= nodeTiles_.size() || node >= snapshot.nodes.size())
        return -1;
    // Up the parent links to the nearest node with a tile: the node itself, the Block it is
    // hidden in, or the folder whose Rest holds it. The tree's root is its own parent.
    for (uint32_t at = node;; at = snapshot.nodes[at].parent) {
        const int32_t tile = nodeTiles_[at];
        if (tile >= 0) {
            const TreemapTile& found = tiles_[static_cast<size_t>(tile)];
            if (at != node && found.kind == TreemapTile::Folder)
                for (uint32_t child = found.firstChild; child < found.firstChild + found.childCount;
                     ++child)
                    if (tiles_[child].kind == TreemapTile::Rest)
                        return static_cast<int>(child);
            return tile;
        }
        if (at == 0)
            return -1;
    }
}

} // namespace quarrow
