#pragma once

#include <QIcon>
#include <QPixmap>

namespace quarrow {

// The fifteen pictures that KindImage indexes (0 blank, 1 network neighbourhood, 2 globe,
// 3 network connector, 4 domain, 5 server, 6 folder, 7 open folder, 8 folder with a tool,
// 9 document, 10 workstation, 11 desktop, 12 drive, 13 network drive, 14 shared folder), at
// 16 and 32 pixels. Each comes from the icon theme (Adwaita as the fallback theme), or, where
// the theme has none, from a picture drawn here. User-interface thread only.
constexpr int KindImageCount = 15;

// The picture of an image index at size x size pixels (16 or 32); blank for index 0 or an
// index out of range.
QPixmap KindPixmap(int image, int size);

// An icon with image for the normal state and selectedImage for the selected state, as a tree
// item shows a closed folder that opens while it is selected.
QIcon KindIcon(int image, int selectedImage);
inline QIcon KindIcon(int image) {
    return KindIcon(image, image);
}

// The program's own icon (window icon and About box).
QIcon ApplicationIcon();

} // namespace quarrow
