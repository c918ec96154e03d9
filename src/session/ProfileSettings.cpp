/*
 * Opens the program's settings store and converts the values kept in it: integers with a fallback,
 * and rectangles as four-number texts. OpenProfile checks the configuration path with QFileInfo
 * before any QSettings reads it. When the path is not a regular file, or QSettings reports an
 * error, it returns a store with no file name instead, and callers use that store just as they
 * would the real one.
 */
#include "session/ProfileSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace quarrow {

Q_LOGGING_CATEGORY(lcProfile, "quarrow.settings")

std::unique_ptr<QSettings> OpenProfile() {
    // The path is computed here, not asked of a QSettings object: constructing one reads the
    // file at once, which is exactly what must not happen to a FIFO.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         "/Vellumcraft/Quarrow.conf";
    const QFileInfo info(path);
    // A missing file passes this check, so a first run still gets a real, writable store.
    if (info.exists() && !info.isFile()) {
        qCWarning(lcProfile) << "settings path is not a regular file, using defaults:" << path;
        return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
    }
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                "Vellumcraft", "Quarrow");
    // status() reflects the read done in the constructor; on any error the object is dropped, so a
    // later sync never writes over the file.
    if (settings->status() != QSettings::NoError) {
        qCWarning(lcProfile) << "settings file cannot be read, using defaults:" << path;
        return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
    }
    return settings;
}

int ProfileInt(QSettings& settings, const QString& key, int fallback) {
    bool ok = false;
    // toInt reports failure for a missing key and for text such as "abc", so both give fallback;
    // "12" gives 12.
    const int value = settings.value(key).toInt(&ok);
    return ok ? value : fallback;
}

// For QRect(10, 20, 100, 50) this gives "10 20 110 70", not QRect's own right() and bottom(),
// which are one less.
QString RectText(const QRect& rect) {
    return QString("%1 %2 %3 %4")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.left() + rect.width())
        .arg(rect.top() + rect.height());
}

std::optional<QRect> RectFromText(const QString& text) {
    // Splits on single spaces, so a doubled space makes an empty part that fails toInt and gives
    // none.
    const QStringList parts = text.split(' ');
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // "10 20 110 70" gives back a 100 by 50 rectangle at 10,20, the inverse of RectText.
    return QRect(QPoint(values[0], values[1]), QSize(values[2] - values[0], values[3] - values[1]));
}

} // namespace quarrow
