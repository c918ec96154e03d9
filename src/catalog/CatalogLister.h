#pragma once

#include "search/WalkListing.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarrow {

class CatalogIndex;
class CatalogWriter;
class NetworkServices;

// The catalog's side of a walk's listings. Folders outside the indexed places are listed as
// any walk lists them. Inside them, a lister that answers gives the remembered listing of
// every folder the catalog has; every folder it lists itself (all of them when it does not
// answer) is read whole, with every file's details, and its listing is remembered, so any walk
// through an indexed place refreshes what it read completely.
class CatalogLister : public FolderLister {
public:
    CatalogLister(CatalogIndex& index, CatalogWriter& writer, std::vector<std::string> places,
                  NetworkServices& network, bool answer);

    WalkListing List(const ResourceNode& folder, const WalkListingRequest& request) override;

    // Folders given from the catalog, and the oldest of their listings' times (seconds since
    // 1970; 0 when none was given).
    [[nodiscard]] uint64_t FoldersAnswered() const { return answered_; }
    [[nodiscard]] int64_t OldestAnswer() const { return oldestAnswer_; }
    // Folders listed and remembered.
    [[nodiscard]] uint64_t FoldersRead() const { return read_; }

private:
    [[nodiscard]] bool Indexed(const std::string& path) const;
    WalkListing Answer(const ResourceNode& folder, const WalkListingRequest& request);
    WalkListing ReadAndKeep(const ResourceNode& folder, const WalkListingRequest& request);

    CatalogIndex& index_;
    CatalogWriter& writer_;
    const std::vector<std::string> places_;
    NetworkServices& network_;
    const bool answer_;
    std::atomic<uint64_t> answered_{0};
    std::atomic<int64_t> oldestAnswer_{0};
    std::atomic<uint64_t> read_{0};
};

} // namespace quarrow
