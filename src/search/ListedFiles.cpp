#include "search/ListedFiles.h"

namespace quarrow {

void ListedFiles::Add(const DirectoryEntry& entry, bool withDetails) {
    names_.append(entry.name);
    ends_.push_back(names_.size());
    if (withDetails)
        details_.push_back(Details{entry.size, entry.attributes, entry.hasCreated, entry.created,
                                   entry.accessed, entry.modified});
}

DirectoryEntry ListedFiles::Entry(size_t index) const {
    DirectoryEntry entry;
    entry.name = Name(index);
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
