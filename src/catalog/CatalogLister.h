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
// any walk lists them. Inside the places it answers from, it gives the remembered listing of
// every folder the catalog has; every folder of an indexed place it lists itself is read whole,
// with every file's details, and its listing is remembered, so any walk through an indexed
// place refreshes what it read completely.
class CatalogLister : public FolderLister {
public:
    CatalogLister(CatalogIndex& index, CatalogWriter& writer, std::vector<std::string> places,
                  NetworkServices& network, std::vector<std::string> answerFrom,
                  std::vector<std::string> live = {});

    WalkListing List(const ResourceNode& folder, const std::string& path,
                     const WalkListingRequest& request) override;
    // Lists folder itself, whole, and remembers it, whether it is remembered already or not
    // (it must be in an indexed place); gives what request asks for of it.
    WalkListing Read(const ResourceNode& folder, const std::string& path,
                     const WalkListingRequest& request);

    // Whether the folders read go into the catalog's memory as well as its file (they do
    // unless told otherwise before the walk starts). The memory serves later walks of this
    // program; a command that only reads places and ends needs the file alone, and spares the
    // walk the inserts and its own end the freeing.
    void SetKeepsMemory(bool keeps) { keepsMemory_ = keeps; }

    // Folders given from the catalog, and the oldest time (seconds since 1970) of those that
    // came from places not kept live (0: none did).
    [[nodiscard]] uint64_t FoldersAnswered() const { return answered_; }
    [[nodiscard]] int64_t OldestAnswer() const { return oldestAnswer_; }
    // Folders listed and remembered.
    [[nodiscard]] uint64_t FoldersRead() const { return read_; }

private:
    [[nodiscard]] bool Indexed(const std::string& path) const;
    WalkListing Answer(const ResourceNode& folder, const std::string& path,
                       const WalkListingRequest& request);

    CatalogIndex& index_;
    CatalogWriter& writer_;
    const std::vector<std::string> places_;
    NetworkServices& network_;
    const std::vector<std::string> answerFrom_; // places, or folders within them
    const std::vector<std::string> live_;       // places a program keeps live
    bool keepsMemory_ = true;
    std::atomic<uint64_t> answered_{0};
    std::atomic<int64_t> oldestAnswer_{0};
    std::atomic<uint64_t> read_{0};
};

} // namespace quarrow
