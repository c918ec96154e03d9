#include "catalog/CatalogLister.h"

#include "catalog/CatalogIndex.h"
#include "catalog/CatalogPaths.h"
#include "catalog/CatalogWriter.h"
#include "platform/NetworkServices.h"
#include "resources/EntryNodes.h"
#include "resources/QuarrowDoc.h"
#include "search/DiskUsageMeasure.h"

#include <ctime>

namespace quarrow {
namespace {

bool IsNetworkPath(const std::string& path) {
    return path.starts_with("//");
}

// Adds entry, of a folder's whole listing, to the listing a walk asked for, unless the request
// leaves it out (files or sub-folders, links to folders of a confined walk).
void AddToListing(const ResourceNode& folder, const std::string& path, DirectoryEntry& entry,
                  const WalkListingRequest& request, WalkListing& listing) {
    if ((entry.attributes & AttrDirectory) != 0) {
        if ((request.mode & ListDirectories) == 0 ||
            (request.confined && (entry.attributes & AttrReparsePoint) != 0))
            return;
        listing.folders.push_back(PathlessFolderNodeOf(folder, entry));
        // Local folders' times come with their own listing, as when a walk lists them.
        if (!IsNetworkPath(path))
            listing.folders.back()->flags &= ~HasTimes;
    } else if ((request.mode & ListFiles) != 0) {
        // Disk usage sizes each file as the run counts it; the catalog keeps what it is.
        if (request.measure != nullptr)
            request.measure->Apply(entry);
        listing.files.Add(entry, true);
    }
}

// The most entries a thread's listing keeps room for between folders.
constexpr size_t kKeptRoom = 4096;

// A local folder's whole listing packed as the catalog keeps it: the sub-folders first, by
// name and attributes, then the files, each group in the order it was listed.
// Packed in a thread's own room, then copied at its size: the memory keeps the packing as
// long as the catalog does, and a text grown while packing holds up to twice what it needs.
std::string PackWhole(const WholeListing& whole) {
    thread_local std::string room;
    EntryPacker packer(whole.Size(), whole.NameBytes(), std::move(room));
    for (const bool folders : {true, false})
        for (size_t i = 0; i < whole.Size(); ++i)
            if (((whole.Entry(i).attributes & AttrDirectory) != 0) == folders)
                packer.Add(whole.Entry(i), whole.Name(i));
    room = packer.Take();
    std::string packed(room);
    if (room.capacity() > kKeptRoom * 64)
        room = std::string();
    return packed;
}

// The listing a walk asked for, made of a folder's whole listing.
void FillListing(const ResourceNode& folder, const std::string& path,
                 std::vector<DirectoryEntry>& entries, const WalkListingRequest& request,
                 WalkListing& listing) {
    listing.fileDetailsKnown = true;
    for (DirectoryEntry& entry : entries)
        AddToListing(folder, path, entry, request, listing);
}

} // namespace

CatalogLister::CatalogLister(CatalogIndex& index, CatalogWriter& writer,
                             std::vector<std::string> places, NetworkServices& network,
                             std::vector<std::string> answerFrom, std::vector<std::string> live)
    : index_(index), writer_(writer), places_(std::move(places)), network_(network),
      answerFrom_(std::move(answerFrom)), live_(std::move(live)) {
}

namespace {

bool InAnyTree(const std::string& path, const std::vector<std::string>& tops) {
    for (const std::string& top : tops)
        if (InTree(path, top))
            return true;
    return false;
}

} // namespace

bool CatalogLister::Indexed(const std::string& path) const {
    return InAnyTree(path, places_);
}

WalkListing CatalogLister::List(const ResourceNode& folder, const std::string& path,
                                const WalkListingRequest& request) {
    // The catalog keeps what a confined walk lists: links to folders left out, other file
    // systems not entered. Other walks list for themselves.
    if (!request.confined || !Indexed(path))
        return ListForWalk(network_, folder, path, request);
    return InAnyTree(path, answerFrom_) ? Answer(folder, path, request)
                                        : Read(folder, path, request);
}

WalkListing CatalogLister::Answer(const ResourceNode& folder, const std::string& path,
                                  const WalkListingRequest& request) {
    const std::shared_ptr<const CatalogIndex::Folder> kept = index_.Find(path);
    if (!kept)
        return Read(folder, path, request);
    std::optional<std::vector<DirectoryEntry>> entries = UnpackEntries(kept->entries);
    if (!entries)
        return Read(folder, path, request);
    ++answered_;
    int64_t oldest = oldestAnswer_.load();
    while (!InAnyTree(path, live_) && (oldest == 0 || kept->readAt < oldest) &&
           !oldestAnswer_.compare_exchange_weak(oldest, kept->readAt)) {
    }
    WalkListing listing;
    listing.details = kept->details;
    listing.detailsKnown = !IsNetworkPath(path);
    listing.otherDevice = kept->otherDevice;
    if (!kept->otherDevice)
        FillListing(folder, path, *entries, request, listing);
    return listing;
}

WalkListing CatalogLister::Read(const ResourceNode& folder, const std::string& path,
                                const WalkListingRequest& request) {
    // Packed once, here: the memory and the writer share it.
    auto kept = std::make_shared<PackedFolder>();
    kept->readAt = std::time(nullptr);
    WalkListing listing;
    if (IsNetworkPath(path)) {
        // The whole listing, with the sub-folders' own details, which the server gives with
        // their names.
        std::vector<DirectoryEntry> entries;
        if (!network_.ReadFolder(path, entries, listing.error))
            return listing;
        kept->details.attributes = folder.attributes;
        kept->entries = PackEntries(entries);
        FillListing(folder, path, entries, request, listing);
    } else {
        // The catalog keeps every entry as it is. One listing's room serves every folder a
        // thread reads, unless a huge folder took it.
        thread_local WholeListing whole;
        WalkListingRequest wholeRequest = request;
        wholeRequest.whole = &whole;
        whole.Clear();
        listing = ListForWalk(network_, folder, path, wholeRequest);
        const bool complete = listing.error == 0 && !listing.cutShort && listing.detailsKnown;
        if (complete)
            kept->entries = PackWhole(whole);
        whole.Trim(kKeptRoom);
        if (!complete)
            return listing; // not remembered: the walk lists it again next time
        kept->details = listing.details;
        kept->details.device = 0;
        kept->otherDevice = listing.otherDevice;
    }
    ++read_;
    if (keepsMemory_)
        index_.Put(path, kept);
    writer_.Add(path, std::move(kept));
    return listing;
}

} // namespace quarrow
