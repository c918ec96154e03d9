#include "catalog/Catalog.h"

#include "catalog/CatalogLister.h"
#include "catalog/CatalogPaths.h"

#include <ctime>

namespace quarrow {

std::unique_ptr<Catalog> Catalog::Open(const std::string& file, uint64_t maxBytes,
                                       std::string& message) {
    CatalogStore::OpenResult opened = CatalogStore::Open(file, maxBytes);
    message = opened.message;
    if (!opened.store)
        return nullptr;
    std::unique_ptr<Catalog> catalog(new Catalog(std::move(opened.store), file, maxBytes));
    for (const CatalogPlace& place : catalog->store_->Places())
        catalog->index_.Put(catalog->store_->ReadTree(place.path));
    if (!catalog->store_->Error().empty())
        message += (message.empty() ? "" : " ") + ("The catalog: " + catalog->store_->Error());
    return catalog;
}

Catalog::Catalog(std::unique_ptr<CatalogStore> store, const std::string& file, uint64_t maxBytes)
    : store_(std::move(store)), writer_(file, maxBytes) {
}

Catalog::~Catalog() = default;

std::vector<CatalogPlaceState> Catalog::Places() {
    std::vector<CatalogPlace> places;
    {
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
    std::vector<CatalogPlace> places = store_->Places();
    if (!store_->RemovePlace(path)) {
        error = store_->Error();
        return false;
    }
    // What the place held alone leaves memory too: everything below it but the places that
    // remain, which are read again from the file.
    bool heldByAnother = false;
    for (const CatalogPlace& other : places)
        heldByAnother = heldByAnother || (other.path != path && InTree(path, other.path));
    if (!heldByAnother) {
        index_.ForgetTree(path);
        for (const CatalogPlace& other : places)
            if (other.path != path && InTree(other.path, path))
                index_.Put(store_->ReadTree(other.path));
    }
    return true;
}

void Catalog::MarkFullRead(std::string_view path) {
    std::lock_guard guard(storeLock_);
    store_->MarkFullRead(path, std::time(nullptr));
}

std::unique_ptr<CatalogLister> Catalog::Lister(NetworkServices& network, bool answer) {
    std::vector<std::string> places;
    {
        std::lock_guard guard(storeLock_);
        for (CatalogPlace& place : store_->Places())
            places.push_back(std::move(place.path));
    }
    return std::make_unique<CatalogLister>(index_, writer_, std::move(places), network, answer);
}

} // namespace quarrow
