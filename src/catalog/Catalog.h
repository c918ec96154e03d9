#pragma once

#include "catalog/CatalogIndex.h"
#include "catalog/CatalogStore.h"
#include "catalog/CatalogWriter.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class CatalogLister;
class NetworkServices;

// What a re-read of a folder changed in the catalog's tree.
struct CatalogChange {
    std::vector<std::string> added;   // folders read for the first time (new, or moved in)
    std::vector<std::string> removed; // folders gone, each with everything below it
};

// An indexed place as the user sees it: what the catalog holds of it.
struct CatalogPlaceState {
    CatalogPlace place;
    CatalogIndex::Totals totals;
};

// The catalog of one user: the places they keep, what is remembered of them (in memory for the
// walks, and in the file), and the writer that keeps the file up to date. Made once per program;
// its operations may be called from any thread.
class Catalog {
public:
    // 256 MiB: room for several million entries.
    static constexpr uint64_t DefaultMaxBytes = uint64_t{256} << 20;

    // Opens the catalog at file (CatalogStore::DefaultFile() for the user's), loading what it
    // remembers of every place. Null when the file cannot be opened; message says why, or that
    // a damaged file was set aside, and is empty when all is well.
    static std::unique_ptr<Catalog> Open(const std::string& file, uint64_t maxBytes,
                                         std::string& message);
    ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    [[nodiscard]] std::vector<CatalogPlaceState> Places();
    // Whether path lies in an indexed place.
    [[nodiscard]] bool Covers(std::string_view path);
    bool AddPlace(std::string_view path, std::string& error);
    bool RemovePlace(std::string_view path, std::string& error);
    // Notes that the whole of place was just read.
    void MarkFullRead(std::string_view path);

    // Which places a run answers from.
    enum class Answers {
        Never,     // it walks every place, and refreshes the catalog on the way
        WhereLive, // the places a program keeps live
        Always,    // every indexed place, however old what is remembered of it
    };
    // A lister for one run's walks: it answers from what is remembered where told, and
    // remembers every folder of an indexed place it reads.
    std::unique_ptr<CatalogLister> Lister(NetworkServices& network, Answers answers);
    // The places some running program keeps live, as their watches say.
    [[nodiscard]] std::vector<std::string> LivePlaces();
    // A watch whose program has not said anything for this long is taken to be gone.
    static constexpr int64_t StaleWatchSeconds = 30;
    // Whether watch keeps its place live at now (seconds since 1970): it says so, its process
    // runs, and it has spoken within StaleWatchSeconds.
    static bool LiveAt(const PlaceWatch& watch, int64_t now);
    [[nodiscard]] const std::string& File() const { return file_; }
    // Reads the folder at path again (a change was reported in it), and whatever below it the
    // catalog does not have yet; forgets the folders that are gone.
    CatalogChange Refresh(const std::string& path, NetworkServices& network);
    // The folders remembered at top and below it that a watch can follow.
    [[nodiscard]] std::vector<std::string> EnteredFolders(std::string_view top) const {
        return index_.EnteredFolders(top);
    }
    // The remembered folder at path, when there is one.
    [[nodiscard]] std::shared_ptr<const CatalogIndex::Folder> Find(std::string_view path) const {
        return index_.Find(path);
    }
    // The watches every program has noted, and a program's own.
    [[nodiscard]] std::vector<PlaceWatch> Watches();
    void NoteWatch(const PlaceWatch& watch);
    void EndWatches(int64_t pid);

    // Returns once every listing read so far is in the file.
    void Flush() { writer_.Flush(); }
    // Why listings were not kept (the bound reached, a failing disk); empty when all were.
    [[nodiscard]] std::string Problem() const { return writer_.Problem(); }

private:
    Catalog(std::unique_ptr<CatalogStore> store, const std::string& file, uint64_t maxBytes);
    // Reads what the file holds of place into memory.
    void Load(const std::string& place);

    const std::string file_;
    std::mutex storeLock_; // guards store_
    std::unique_ptr<CatalogStore> store_;
    CatalogIndex index_;
    CatalogWriter writer_;
};

} // namespace quarrow
