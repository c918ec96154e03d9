#pragma once

#include "search/TreemapLayout.h"

#include <QColor>
#include <QImage>
#include <atomic>
#include <functional>
#include <string>

namespace quarrow {

// The colour of a file type (SnapshotNode::typeKey): one of a fixed palette of distinct hues
// picked by the key, so an extension has the same colour in every run; files without an
// extension are ivory.
[[nodiscard]] QColor TypeColour(uint32_t typeKey);

// Draws a treemap layout into image (made by the caller at the layout's size times its device
// pixel ratio): files in their type's colour, folders as grey frames with their names in the
// header strip, Blocks and Rests as grey areas. Tiles large enough carry their names, read
// through nameOf. Any thread (QPainter on a QImage); false when cancelled became true first.
[[nodiscard]] bool PaintTreemap(QImage& image, const TreemapLayout& layout,
                                const ResultTreeSnapshot& snapshot,
                                const std::function<std::string(ResultItemId)>& nameOf,
                                const std::atomic<bool>& cancelled);

} // namespace quarrow
