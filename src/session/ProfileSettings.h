#pragma once

#include <QRect>
#include <QSettings>
#include <memory>
#include <optional>

namespace quarrow {

// The program's settings store: QSettings for organisation "Vellumcraft", application
// "Quarrow" ($XDG_CONFIG_HOME/Vellumcraft/Quarrow.conf). A settings file that is not a regular
// file (QSettings would block for ever on a FIFO) or that QSettings reports as unreadable is
// left alone: the caller then gets an in-memory store, so every key reads its default and
// nothing is written over the odd file.
std::unique_ptr<QSettings> OpenProfile();

// Reads an integer key; a missing or non-numeric value gives fallback.
int ProfileInt(QSettings& settings, const QString& key, int fallback);

// A rectangle as the settings keep it: "left top right bottom" in screen coordinates, with
// right and bottom just outside it.
QString RectText(const QRect& rect);
// The rectangle of such a text; none unless the text holds four integers.
std::optional<QRect> RectFromText(const QString& text);

} // namespace quarrow
