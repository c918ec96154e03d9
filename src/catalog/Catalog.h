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

    // A lister for one run's walks: it answers from what is remembered when answer is set, and
    // remembers every folder of an indexed place it reads.
    std::unique_ptr<CatalogLister> Lister(NetworkServices& network, bool answer);
    // Returns once every listing read so far is in the file.
    void Flush() { writer_.Flush(); }
    // Why listings were not kept (the bound reached, a failing disk); empty when all were.
    [[nodiscard]] std::string Problem() const { return writer_.Problem(); }

private:
    Catalog(std::unique_ptr<CatalogStore> store, const std::string& file, uint64_t maxBytes);

    std::mutex storeLock_; // guards store_
    std::unique_ptr<CatalogStore> store_;
    CatalogIndex index_;
    CatalogWriter writer_;
};

} // namespace quarrow
