/*
 * Keeps one user's catalog of indexed places in three parts: the store (the file's places and
 * watches, guarded by storeLock_), the in-memory index the walks read, and the writer that puts
 * new listings into the file. Open loads every place's stored tree into the index. Later, listers
 * and Refresh read folders through the index and the writer. Removing a place flushes the writer
 * first, then drops the index's part of the place. Liveness of a place comes from the watches in
 * the store, judged by whether the noting process still runs and spoke recently.
 */
#include "catalog/Catalog.h"

#include "catalog/CatalogLister.h"
#include "catalog/CatalogPaths.h"
#include "resources/QuarrowDoc.h"

#include <cerrno>
#include <ctime>
#include <set>
#include <signal.h>

namespace quarrow {

std::unique_ptr<Catalog> Catalog::Open(const std::string& file, uint64_t maxBytes,
                                       std::string& message) {
    CatalogStore::OpenResult opened = CatalogStore::Open(file, maxBytes);
    message = opened.message;
    if (!opened.store)
        return nullptr;
    std::unique_ptr<Catalog> catalog(new Catalog(std::move(opened.store), file, maxBytes));
    // A store problem met while loading does not fail the open; it is appended to message, after
    // any message the store's own open gave.
    for (const CatalogPlace& place : catalog->store_->Places())
        catalog->Load(place.path);
    if (!catalog->store_->Error().empty())
        message += (message.empty() ? "" : " ") + ("The catalog: " + catalog->store_->Error());
    return catalog;
}

Catalog::Catalog(std::unique_ptr<CatalogStore> store, const std::string& file, uint64_t maxBytes)
    : store_(std::move(store)), writer_(file, maxBytes) {
}

Catalog::~Catalog() = default;

void Catalog::Load(const std::string& place) {
    // Each stored folder arrives with its entries still packed, and they go into the index
    // unpacked.
    store_->ReadTreePacked(place, [this](CatalogFolder&& folder, std::string_view entries) {
        index_.PutPacked(folder, entries);
    });
}

std::vector<CatalogPlaceState> Catalog::Places() {
    std::vector<CatalogPlace> places;
    {
        // Only the copy of the places is taken under the lock; the totals come from the index,
        // which is not guarded by storeLock_.
        std::lock_guard guard(storeLock_);
        places = store_->Places();
    }
    std::vector<CatalogPlaceState> states;
    for (CatalogPlace& place : places) {
        CatalogIndex::Totals totals = index_.TotalsOf(place.path);
        states.push_back(CatalogPlaceState{std::move(place), totals});
    }
    return states;
}

bool Catalog::Covers(std::string_view path) {
    std::lock_guard guard(storeLock_);
    for (const CatalogPlace& place : store_->Places())
        if (InTree(path, place.path))
            return true;
    return false;
}

bool Catalog::AddPlace(std::string_view path, std::string& error) {
    std::lock_guard guard(storeLock_);
    if (store_->AddPlace(path, std::time(nullptr)))
        return true;
    error = store_->Error();
    return false;
}

bool Catalog::RemovePlace(std::string_view path, std::string& error) {
    writer_.Flush(); // no listing of the place may be written after it is forgotten
    std::lock_guard guard(storeLock_);
    // The places are copied before the removal so that the ones nested in or around path can still
    // be found afterwards.
    std::vector<CatalogPlace> places = store_->Places();
    if (!store_->RemovePlace(path)) {
        error = store_->Error();
        return false;
    }
    // What the place held alone leaves memory too: everything below it but the places that
    // remain, which are read again from the file.
    bool heldByAnother = false;
    // If path lies inside another place that remains, its folders still belong to that place and
    // stay in memory.
    for (const CatalogPlace& other : places)
        heldByAnother = heldByAnother || (other.path != path && InTree(path, other.path));
    if (!heldByAnother) {
        index_.ForgetTree(path);
        // ForgetTree also dropped places nested below path, so each of them is loaded again from
        // the file.
        for (const CatalogPlace& other : places)
            if (other.path != path && InTree(other.path, path))
                Load(other.path);
    }
    return true;
}

void Catalog::MarkFullRead(std::string_view path) {
    std::lock_guard guard(storeLock_);
    store_->MarkFullRead(path, std::time(nullptr));
}

namespace {

// The names of the sub-folders a walk enters, of a remembered listing.
std::set<std::string> EnteredNames(const std::shared_ptr<const CatalogIndex::Folder>& folder) {
    std::set<std::string> names;
    // A folder on another device, or one not remembered, gives no names, so its sub-folders all
    // count as new or none as gone.
    if (!folder || folder->otherDevice)
        return names;
    if (const auto entries = UnpackEntries(folder->entries))
        for (const DirectoryEntry& entry : *entries)
            if ((entry.attributes & AttrDirectory) != 0 &&
                (entry.attributes & AttrReparsePoint) == 0)
                names.insert(entry.name);
    return names;
}

std::string LastName(const std::string& path) {
    // path must end in '/': for "/a/bc/", end is 5, the slash before it is at 2, and the name is
    // the 2 bytes "bc".
    const size_t end = path.size() - 1; // the trailing '/'
    const size_t slash = path.rfind('/', end - 1);
    return path.substr(slash + 1, end - slash - 1);
}

} // namespace

CatalogChange Catalog::Refresh(const std::string& path, NetworkServices& network) {
    CatalogChange change;
    const std::set<std::string> before = EnteredNames(index_.Find(path));
    CatalogLister lister(index_, writer_, {path}, network, {path});
    const WalkListingRequest whole{ListFiles | ListDirectories, true, std::nullopt, true, -1};
    ResourceNode top;
    top.kind = NodeKind::Directory;
    top.path = path;
    top.name = LastName(path);
    WalkListing listing = lister.Read(top, path, whole);
    // The folder itself is gone, so it and everything below it are forgotten in memory and in the
    // file, and only it is reported.
    if (listing.error == ENOENT || listing.error == ENOTDIR) {
        index_.ForgetTree(path);
        writer_.Forget(path);
        change.removed.push_back(path);
        return change;
    }
    std::set<std::string> after;
    // The new sub-folders with everything below them, depth first; every node is kept, since
    // the nodes below point to it.
    std::vector<std::unique_ptr<ResourceNode>> nodes;
    std::vector<std::pair<ResourceNode*, std::optional<uint64_t>>> waiting;
    // Listings give folders without paths (a walk keeps one for its chain); these are read
    // here by their own.
    for (auto& folder : listing.folders) {
        after.insert(folder->name);
        // Only sub-folders absent from the earlier listing are followed; known ones are left as
        // remembered.
        if (!before.contains(folder->name)) {
            folder->path = path + folder->name + "/";
            waiting.emplace_back(folder.get(), listing.device);
            nodes.push_back(std::move(folder));
        }
    }
    // Ends: every folder is listed once, and a confined listing leads only to folders below.
    while (!waiting.empty()) {
        // Taking from the back makes the walk depth first.
        auto [node, device] = waiting.back();
        waiting.pop_back();
        // Whether the folder was known is checked before listing, so that only folders the listing
        // put in the index count as added.
        const bool known = index_.Find(node->path) != nullptr;
        WalkListingRequest request = whole;
        request.device = device;
        WalkListing below = lister.List(*node, node->path, request);
        if (!known && index_.Find(node->path) != nullptr)
            change.added.push_back(node->path);
        for (auto& folder : below.folders) {
            folder->path = node->path + folder->name + "/";
            waiting.emplace_back(folder.get(), below.device);
            nodes.push_back(std::move(folder));
        }
    }
    // A name in the earlier listing but not in the new one is a folder gone, forgotten with all
    // below it.
    for (const std::string& name : before)
        if (!after.contains(name)) {
            const std::string gone = path + name + "/";
            index_.ForgetTree(gone);
            writer_.Forget(gone);
            change.removed.push_back(gone);
        }
    return change;
}

std::vector<PlaceWatch> Catalog::Watches() {
    std::lock_guard guard(storeLock_);
    return store_->Watches();
}

void Catalog::NoteWatch(const PlaceWatch& watch) {
    std::lock_guard guard(storeLock_);
    store_->WriteWatch(watch);
}

void Catalog::EndWatches(int64_t pid) {
    std::lock_guard guard(storeLock_);
    store_->EndWatches(pid);
}

std::unique_ptr<CatalogLister> Catalog::Lister(NetworkServices& network, Answers answers) {
    std::vector<std::string> places;
    {
        std::lock_guard guard(storeLock_);
        for (CatalogPlace& place : store_->Places())
            places.push_back(std::move(place.path));
    }
    // LivePlaces takes storeLock_ itself through Watches, so it is called only after the lock
    // above is released; std::mutex is not recursive.
    std::vector<std::string> live = LivePlaces();
    std::vector<std::string> answerFrom;
    // With Answers::Never answerFrom stays empty.
    if (answers == Answers::Always)
        answerFrom = places;
    else if (answers == Answers::WhereLive)
        answerFrom = live;
    return std::make_unique<CatalogLister>(index_, writer_, std::move(places), network,
                                           std::move(answerFrom), std::move(live));
}

std::vector<std::string> Catalog::LivePlaces() {
    const int64_t now = std::time(nullptr);
    std::vector<std::string> live;
    for (const PlaceWatch& watch : Watches())
        if (LiveAt(watch, now))
            live.push_back(watch.path);
    return live;
}

bool Catalog::LiveAt(const PlaceWatch& watch, int64_t now) {
    // kill with signal 0 only probes the process; EPERM means it exists but belongs to another
    // user, so it still counts as running.
    const bool running =
        watch.pid > 0 && (::kill(static_cast<pid_t>(watch.pid), 0) == 0 || errno == EPERM);
    // With now 1000 a beat of 970 is still live and 969 is stale.
    return watch.live && running && watch.beat >= now - StaleWatchSeconds;
}

} // namespace quarrow
