/*
 * Supplies the pictures for image indexes: each is looked up in the icon theme under its
 * freedesktop name and, when the theme gives nothing, painted here in proportion to the requested
 * size. KindPixmap keeps every (index, size) pixmap it makes, and KindIcon keeps every
 * normal/selected pair it builds from those pixmaps, so both caches only grow and are used from
 * one thread. ApplicationIcon paints its own picture on each call, without the theme or the
 * caches.
 */
#include "session/KindIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace quarrow {
namespace {

// Freedesktop icon names, one per image index; empty for the blank image.
constexpr std::array<const char*, KindImageCount> ThemeNames = {
    "",                      // 0 blank
    "network-workgroup",     // 1 network neighbourhood
    "applications-internet", // 2 globe
    "network-wired",         // 3 network connector
    "network-workgroup",     // 4 domain
    "network-server",        // 5 server
    "folder",                // 6 folder
    "folder-open",           // 7 open folder
    "folder-templates",      // 8 folder with a tool
    "text-x-generic",        // 9 document
    "computer",              // 10 workstation
    "user-desktop",          // 11 desktop
    "drive-harddisk",        // 12 drive
    "folder-remote",         // 13 network drive
    "folder-publicshare",    // 14 shared folder
};

// Every coordinate is a fraction of s, so one shape serves every size; at s = 16 the pen is 1
// pixel wide. An open folder adds a lighter front flap over the back, slanted to the right.
void DrawFolder(QPainter& p, qreal s, bool open) {
    p.setPen(QPen(QColor(0x8a, 0x6d, 0x1c), s / 16));
    p.setBrush(QColor(0xf5, 0xc2, 0x11));
    QPainterPath back;
    back.moveTo(0.1 * s, 0.25 * s);
    back.lineTo(0.4 * s, 0.25 * s);
    back.lineTo(0.5 * s, 0.35 * s);
    back.lineTo(0.9 * s, 0.35 * s);
    back.lineTo(0.9 * s, 0.85 * s);
    back.lineTo(0.1 * s, 0.85 * s);
    back.closeSubpath();
    p.drawPath(back);
    if (open) {
        p.setBrush(QColor(0xfa, 0xdc, 0x6a));
        QPainterPath front;
        front.moveTo(0.25 * s, 0.5 * s);
        front.lineTo(0.98 * s, 0.5 * s);
        front.lineTo(0.85 * s, 0.85 * s);
        front.lineTo(0.1 * s, 0.85 * s);
        front.closeSubpath();
        p.drawPath(front);
    }
}

// Sized from the box's width alone, so a square box keeps the screen and stand in proportion: the
// screen spans 0.1 to 0.65 of the width from the top, the stand 0.75 to 0.87.
void DrawComputer(QPainter& p, QRectF box) {
    const qreal w = box.width();
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), w / 12));
    p.setBrush(QColor(0x9c, 0xc3, 0xe6));
    p.drawRect(QRectF(box.left() + 0.1 * w, box.top() + 0.1 * w, 0.8 * w, 0.55 * w));
    p.setBrush(QColor(0x70, 0x70, 0x70));
    p.drawRect(QRectF(box.left() + 0.3 * w, box.top() + 0.75 * w, 0.4 * w, 0.12 * w));
}

void DrawFallback(QPainter& p, int image, qreal s) {
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
    case 1:
    case 4: { // computers joined by a cable
        // Image 1 draws two computers and image 4 three, each in a box s / count wide along a line
        // at 0.9·s; at s = 32 with three, each box is about 10.7 pixels.
        const int count = image == 1 ? 2 : 3;
        const qreal w = s / count;
        p.setPen(QPen(Qt::black, s / 16));
        p.drawLine(QPointF(0.1 * s, 0.9 * s), QPointF(0.9 * s, 0.9 * s));
        for (int i = 0; i < count; ++i)
            DrawComputer(p, QRectF(i * w, 0.15 * s, w, w));
        break;
    }
    case 2: // globe
        p.setPen(QPen(QColor(0x1c, 0x5f, 0xa8), s / 16));
        p.setBrush(QColor(0x62, 0xa0, 0xea));
        p.drawEllipse(QRectF(0.1 * s, 0.1 * s, 0.8 * s, 0.8 * s));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(0.3 * s, 0.1 * s, 0.4 * s, 0.8 * s));
        p.drawLine(QPointF(0.1 * s, 0.5 * s), QPointF(0.9 * s, 0.5 * s));
        break;
    case 3: // network connector
        p.setPen(QPen(Qt::black, s / 16));
        p.setBrush(QColor(0x57, 0xe3, 0x89));
        p.drawRect(QRectF(0.25 * s, 0.2 * s, 0.5 * s, 0.45 * s));
        p.drawLine(QPointF(0.5 * s, 0.65 * s), QPointF(0.5 * s, 0.95 * s));
        break;
    // A server and a workstation get the same computer picture when the theme has neither.
    case 5:
    case 10:
        DrawComputer(p, QRectF(0, 0, s, s));
        break;
    case 6:
    case 7:
        DrawFolder(p, s, image == 7);
        break;
    case 8:
        DrawFolder(p, s, false);
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), s / 8));
        p.drawLine(QPointF(0.45 * s, 0.8 * s), QPointF(0.8 * s, 0.45 * s));
        break;
    case 9: { // document
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), s / 16));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0.2 * s, 0.08 * s, 0.6 * s, 0.84 * s));
        for (int line = 0; line < 3; ++line)
            p.drawLine(QPointF(0.3 * s, (0.3 + 0.18 * line) * s),
                       QPointF(0.7 * s, (0.3 + 0.18 * line) * s));
        break;
    }
    case 11: // desktop
        p.setPen(QPen(Qt::black, s / 16));
        p.setBrush(QColor(0x35, 0x84, 0xe4));
        p.drawRect(QRectF(0.05 * s, 0.15 * s, 0.9 * s, 0.6 * s));
        p.setBrush(Qt::gray);
        p.drawRect(QRectF(0.35 * s, 0.78 * s, 0.3 * s, 0.12 * s));
        break;
    case 12:
    case 13: // drive, network drive
        p.setPen(QPen(Qt::black, s / 16));
        p.setBrush(QColor(0xc0, 0xbf, 0xbc));
        p.drawRoundedRect(QRectF(0.08 * s, 0.3 * s, 0.84 * s, 0.4 * s), s / 10, s / 10);
        // Only the light's colour and, for a network drive, a line below tell the two drives
        // apart.
        p.setBrush(image == 12 ? QColor(0x33, 0xd1, 0x7a) : QColor(0x35, 0x84, 0xe4));
        p.drawEllipse(QRectF(0.7 * s, 0.45 * s, 0.1 * s, 0.1 * s));
        if (image == 13)
            p.drawLine(QPointF(0.5 * s, 0.7 * s), QPointF(0.5 * s, 0.95 * s));
        break;
    case 14: // shared folder: a folder held by a hand-like bar
        DrawFolder(p, s, false);
        p.setPen(QPen(QColor(0x35, 0x84, 0xe4), s / 8));
        p.drawLine(QPointF(0.05 * s, 0.95 * s), QPointF(0.95 * s, 0.95 * s));
        break;
    // Index 0 and any index out of range draw nothing, leaving the pixmap fully transparent.
    default:
        break;
    }
}

QPixmap MakePixmap(int image, int size) {
    // Index 0 skips the theme, as its name is empty, and the bounds keep ThemeNames from being
    // read past its end; a theme icon that yields a null pixmap falls through to painting as well.
    if (image > 0 && image < KindImageCount) {
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(ThemeNames[image]));
        if (!themed.isNull()) {
            QPixmap pixmap = themed.pixmap(size, size);
            if (!pixmap.isNull())
                return pixmap;
        }
    }
    // Filled transparent first so the parts no shape covers stay see-through.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    DrawFallback(painter, image, size);
    return pixmap;
}

} // namespace

QPixmap KindPixmap(int image, int size) {
    static QHash<quint64, QPixmap> cache; // user-interface thread only
    // The image goes in the high 32 bits and the size in the low 32, so each pair gets its own
    // key: image 6 at 16 pixels gives 6·2^32 + 16.
    const quint64 key = (quint64(quint32(image)) << 32) | quint32(size);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.insert(key, MakePixmap(image, size));
    return *found;
}

QIcon KindIcon(int image, int selectedImage) {
    // Views ask for a row's icon each time they paint it: each pair is put together once.
    static QHash<int, QIcon> icons;
    // Distinct pairs get distinct keys while selectedImage stays below 64, which every index below
    // KindImageCount does: (6, 7) gives 391.
    const int key = image * 64 + selectedImage;
    auto found = icons.find(key);
    if (found == icons.end()) {
        QIcon icon;
        // Both sizes go into each state so the view can take the one nearest its row height.
        for (const int size : {16, 32}) {
            icon.addPixmap(KindPixmap(image, size), QIcon::Normal);
            icon.addPixmap(KindPixmap(selectedImage, size), QIcon::Selected);
        }
        found = icons.insert(key, icon);
    }
    return *found;
}

// An open folder with a ring and a stroke from its lower right, at 16, 32 and 48 pixels; the pen
// width is size / 10.0 so it stays fractional at the small sizes.
QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        DrawFolder(painter, size, true);
        painter.setPen(QPen(QColor(0x1c, 0x5f, 0xa8), size / 10.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(0.45 * size, 0.4 * size, 0.35 * size, 0.35 * size));
        painter.drawLine(QPointF(0.75 * size, 0.7 * size), QPointF(0.95 * size, 0.92 * size));
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quarrow
