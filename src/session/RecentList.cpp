/*
 * Keeps a most-recent list in the Recent%d keys of one settings group, oldest at index 0. Count
 * reads NumRecent, Entry and SetEntry read and write single keys, and Add rewrites the keys in
 * place. NewestFirst walks the indices backwards.
 */
#include "session/RecentList.h"

#include "session/ProfileSettings.h"

#include <algorithm>

namespace quarrow {

RecentList::RecentList(QSettings& settings, QString section, int limit)
    : settings_(settings), section_(std::move(section)), limit_(limit) {
}

int RecentList::Count() const {
    // A negative stored count reads as an empty list.
    return std::max(0, ProfileInt(settings_, section_ + "/NumRecent", 0));
}

QString RecentList::Entry(int index) const {
    return settings_.value(section_ + QString("/Recent%1").arg(index)).toString();
}

void RecentList::SetEntry(int index, const QString& text) {
    settings_.setValue(section_ + QString("/Recent%1").arg(index), text);
}

QStringList RecentList::NewestFirst() const {
    QStringList entries;
    for (int i = Count() - 1; i >= 0; --i)
        entries.append(Entry(i));
    return entries;
}

void RecentList::Add(const QString& text) {
    const int count = Count();
    int found = -1;
    for (int i = 0; i < count; ++i)
        if (Entry(i) == text) {
            found = i;
            break;
        }
    // The text is already the newest entry, so nothing is written or synced.
    if (found == count - 1 && count > 0)
        return;
    // With [a, b, c], Add("a") moves b and c down and puts a last, giving [b, c, a]. With a limit
    // of 3, Add("d") drops a instead, giving [b, c, d].
    if (found >= 0 || count >= limit_) {
        // The entry found, or else the oldest, leaves; the others move down one place.
        for (int i = std::max(found, 0); i < count - 1; ++i)
            SetEntry(i, Entry(i + 1));
        SetEntry(count - 1, text);
    } else {
        // There is room, so the text is appended and the count raised; NumRecent follows the new
        // key.
        SetEntry(count, text);
        settings_.setValue(section_ + "/NumRecent", count + 1);
    }
    // Flushes the rewritten keys to the file now, not when the store is destroyed.
    settings_.sync();
}

} // namespace quarrow
