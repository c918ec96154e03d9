/*
 * Keeps listed files as one joined name text with end offsets, plus optional per-file details, and
 * rebuilds an entry on demand.
 */
#include "search/ListedFiles.h"

namespace quarrow {

void ListedFiles::Add(const DirectoryEntry& entry, bool withDetails) {
    AddName(entry.name);
    if (withDetails)
        details_.push_back(Details{entry.size, entry.attributes, entry.hasCreated, entry.created,
                                   entry.accessed, entry.modified});
}

void ListedFiles::Reserve(size_t files, size_t nameBytes, bool withDetails) {
    // The counts are added to what is already held, so each call reserves room for one more batch.
    names_.reserve(names_.size() + nameBytes);
    ends_.reserve(ends_.size() + files);
    if (withDetails)
        details_.reserve(details_.size() + files);
}

DirectoryEntry ListedFiles::Entry(size_t index) const {
    DirectoryEntry entry;
    entry.name = Name(index);
    // Details exist only when files were added with them; a file added by name alone keeps the
    // entry's defaults.
    if (index < details_.size()) {
        const Details& details = details_[index];
        entry.size = details.size;
        entry.attributes = details.attributes;
        entry.hasCreated = details.hasCreated;
        entry.created = details.created;
        entry.accessed = details.accessed;
        entry.modified = details.modified;
    }
    return entry;
}

} // namespace quarrow
