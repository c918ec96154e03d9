#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

namespace quarrow {

// A most-recent list of texts kept in one settings group: "NumRecent" (the count) and
// "Recent%d" for the indices 0 to count - 1, oldest first. Every Add writes the group at once.
// User-interface thread only.
class RecentList {
public:
    RecentList(QSettings& settings, QString section, int limit);

    // The entries newest first, as a drop-down list shows them.
    [[nodiscard]] QStringList NewestFirst() const;
    // Puts text at the newest place: an entry already there changes nothing; an older equal
    // entry (compared with case) moves up; a new one drops the oldest when the list is at or
    // above its limit. A count already above the limit is never trimmed.
    void Add(const QString& text);

private:
    [[nodiscard]] int Count() const;
    [[nodiscard]] QString Entry(int index) const;
    void SetEntry(int index, const QString& text);

    QSettings& settings_; // not owned: outlives the list
    QString section_;
    int limit_;
};

} // namespace quarrow
