#include "views/TreemapPainter.h"

#include "resources/Formatting.h"
#include "session/QtText.h"

#include <QFontMetrics>
#include <QPainter>
#include <array>
#include <cmath>

namespace quarrow {
namespace {

// Distinct, mid-light hues (a categorical palette in the manner of Tableau's twenty) that keep
// dark label text readable; greys are kept for folders, Blocks and Rests.
constexpr std::array<QRgb, 19> Palette = {
    0x4e79a7, 0xf28e2b, 0xe15759, 0x76b7b2, 0x59a14f, 0xedc948, 0xb07aa1,
    0xff9da7, 0x9c755f, 0xa0cbe8, 0xffbe7d, 0x8cd17d, 0xb6992d, 0xf1ce63,
    0x86bcb6, 0xff9d9a, 0xd37295, 0xfabfd2, 0xd4a6c8,
};
constexpr QRgb NoTypeColour = 0xece4d2; // ivory: apart from the grey of folders and rests
constexpr QRgb BlockColour = 0x9a9a9a;
constexpr QRgb RestColour = 0xcdcdcd;
constexpr QRgb BackgroundColour = 0xf4f4f4;
constexpr int CancelCheckEvery = 4096; // tiles between two looks at the cancel flag

// A tile on whole pixels: each edge rounded on its own, so that neighbours share their edges
// exactly; a tile thinner than a pixel still gets one.
QRect Snapped(const TreemapTile& tile) {
    const int left = static_cast<int>(std::lround(tile.x));
    const int top = static_cast<int>(std::lround(tile.y));
    const int right = std::max(left + 1, static_cast<int>(std::lround(tile.x + tile.w)));
    const int bottom = std::max(top + 1, static_cast<int>(std::lround(tile.y + tile.h)));
    return QRect(left, top, right - left, bottom - top);
}

// Folders darken a little with depth, so that nested frames stand apart.
QColor FrameColour(int depth) {
    const int grey = std::max(0x70, 0xb8 - 0x0c * (depth % 6));
    return QColor(grey, grey, grey);
}

QColor TextColourOn(const QColor& fill) {
    return qGray(fill.rgb()) < 120 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

QColor TypeColour(uint32_t typeKey) {
    if (typeKey == 0)
        return QColor(NoTypeColour);
    return QColor(Palette[typeKey % Palette.size()]);
}

bool PaintTreemap(QImage& image, const TreemapLayout& layout, const ResultTreeSnapshot& snapshot,
                  const std::function<std::string(ResultItemId)>& nameOf,
                  const std::atomic<bool>& cancelled) {
    image.fill(QColor(BackgroundColour));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font;
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int header = static_cast<int>(std::lround(layout.Options().header));
    const QBrush restHatch(QColor(0xa8a8a8), Qt::BDiagPattern);

    const std::vector<TreemapTile>& tiles = layout.Tiles();
    for (size_t at = 0; at < tiles.size(); ++at) {
        if (at % CancelCheckEvery == 0 && cancelled.load(std::memory_order_relaxed))
            return false;
        const TreemapTile& tile = tiles[at];
        const SnapshotNode& node = snapshot.nodes[tile.node];
        const QRect rect = Snapped(tile);
        switch (tile.kind) {
        case TreemapTile::File: {
            const QColor colour = TypeColour(node.typeKey);
            painter.fillRect(rect, colour);
            if (rect.width() >= 4 && rect.height() >= 4) {
                // A light top-left and a dark bottom-right edge set neighbours of one colour
                // apart.
                const QColor light = colour.lighter(125);
                const QColor dark = colour.darker(140);
                painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), light);
                painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), light);
                painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), dark);
                painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), dark);
            }
            if (rect.width() >= 60 && rect.height() >= 16) {
                painter.setPen(TextColourOn(colour));
                const QRect space = rect.adjusted(3, 1, -3, -1);
                painter.drawText(
                    space, Qt::AlignLeft | Qt::AlignTop,
                    metrics.elidedText(ToQString(nameOf(node.id)), Qt::ElideMiddle, space.width()));
            }
            break;
        }
        case TreemapTile::Folder: {
            const QColor frame = FrameColour(tile.depth);
            painter.fillRect(rect, frame);
            if (tile.hasHeader) {
                painter.setPen(TextColourOn(frame));
                const QRect strip(rect.left() + 3, rect.top(), rect.width() - 6, header);
                const QString text = ToQString(nameOf(node.id)) + QStringLiteral("  ") +
                                     ToQString(FormatSize(node.size));
                painter.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter,
                                 metrics.elidedText(text, Qt::ElideMiddle, strip.width()));
            }
            break;
        }
        case TreemapTile::Block:
            painter.fillRect(rect, QColor(BlockColour));
            if (rect.width() >= 4 && rect.height() >= 4)
                painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1),
                                 QColor(BlockColour).darker(140));
            break;
        case TreemapTile::Rest:
            painter.fillRect(rect, QColor(RestColour));
            if (rect.width() >= 4 && rect.height() >= 4)
                painter.fillRect(rect, restHatch);
            break;
        }
    }
    return true;
}

} // namespace quarrow
