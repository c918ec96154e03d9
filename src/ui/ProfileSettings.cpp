#include "ui/ProfileSettings.h"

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
    if (info.exists() && !info.isFile()) {
        qCWarning(lcProfile) << "settings path is not a regular file, using defaults:" << path;
        return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
    }
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                "Vellumcraft", "Quarrow");
    if (settings->status() != QSettings::NoError) {
        qCWarning(lcProfile) << "settings file cannot be read, using defaults:" << path;
        return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
    }
    return settings;
}

int ProfileInt(QSettings& settings, const QString& key, int fallback) {
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace quarrow
