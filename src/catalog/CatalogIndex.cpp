/*
 * Keeps every remembered folder under a map keyed by path, so a folder and everything below it
 * form one or two contiguous key ranges given by TreeRanges. Folders are stored as shared,
 * immutable packed values: a Put replaces the pointer under the exclusive lock, while Find,
 * EnteredFolders and TotalsOf hold the shared lock. A folder that Find has handed out stays valid
 * after a later Put replaces it.
 */
#include "catalog/CatalogIndex.h"

#include "catalog/CatalogPaths.h"

#include <mutex>

namespace quarrow {
namespace {

// Packing happens here, before any lock is taken, so a Put blocks readers only for the map
// assignment.
std::shared_ptr<const CatalogIndex::Folder> Packed(const CatalogFolder& folder) {
    auto packed = std::make_shared<CatalogIndex::Folder>();
    packed->readAt = folder.readAt;
    packed->otherDevice = folder.otherDevice;
    packed->details = folder.details;
    packed->entries = PackEntries(folder.entries);
    return packed;
}

} // namespace

std::shared_ptr<const CatalogIndex::Folder> CatalogIndex::Find(std::string_view path) const {
    std::shared_lock guard(lock_);
    const auto found = folders_.find(path);
    return found == folders_.end() ? nullptr : found->second;
}

void CatalogIndex::Put(const CatalogFolder& folder) {
    // The entries are packed before the exclusive lock is taken, so walks reading other folders
    // are not held up while a large folder is packed.
    std::shared_ptr<const Folder> packed = Packed(folder);
    std::unique_lock guard(lock_);
    folders_[folder.path] = std::move(packed);
}

void CatalogIndex::Put(const std::string& path, std::shared_ptr<const Folder> folder) {
    std::unique_lock guard(lock_);
    folders_[path] = std::move(folder);
}

void CatalogIndex::PutPacked(const CatalogFolder& folder, std::string_view entries) {
    auto packed = std::make_shared<Folder>();
    packed->readAt = folder.readAt;
    packed->otherDevice = folder.otherDevice;
    packed->details = folder.details;
    // The string is copied into the new folder before locking, for the same reason.
    packed->entries = entries;
    std::unique_lock guard(lock_);
    folders_[folder.path] = std::move(packed);
}

void CatalogIndex::Put(std::vector<CatalogFolder> folders) {
    // Each folder takes the lock on its own, so a concurrent reader may see some of the folders
    // and not yet the others.
    for (const CatalogFolder& folder : folders)
        Put(folder);
}

void CatalogIndex::ForgetTree(std::string_view path) {
    std::unique_lock guard(lock_);
    // For "/" there are two ranges that skip the network paths beginning with "//", so forgetting
    // the local root leaves network folders in place.
    for (const auto& [first, past] : TreeRanges(path))
        folders_.erase(folders_.lower_bound(first), folders_.lower_bound(past));
}

std::vector<std::string> CatalogIndex::EnteredFolders(std::string_view top) const {
    std::vector<std::string> paths;
    std::shared_lock guard(lock_);
    for (const auto& [first, past] : TreeRanges(top))
        for (auto it = folders_.lower_bound(first); it != folders_.end() && it->first < past; ++it)
            if (!it->second->otherDevice)
                paths.push_back(it->first);
    return paths;
}

CatalogIndex::Totals CatalogIndex::TotalsOf(std::string_view top) const {
    Totals totals;
    std::shared_lock guard(lock_);
    for (const auto& [first, past] : TreeRanges(top)) {
        for (auto it = folders_.lower_bound(first); it != folders_.end() && it->first < past;
             ++it) {
            const Folder& folder = *it->second;
            ++totals.folders;
            // Zero marks "none yet". For example, folders read at 100 and 50 give 50.
            if (totals.oldestRead == 0 || folder.readAt < totals.oldestRead)
                totals.oldestRead = folder.readAt;
            // A folder whose packing is refused still counts as a folder and in oldestRead, but
            // adds no files or bytes.
            if (const std::optional<PackedFileTotals> files = FileTotalsOf(folder.entries)) {
                totals.files += files->files;
                totals.bytes += files->bytes;
            }
        }
    }
    return totals;
}

} // namespace quarrow
