#pragma once

#include "cli/CliOptions.h"

#include <cstdio>
#include <memory>

namespace quarrow {
class Catalog;
class CatalogLister;
class FolderLister;
class NetworkServices;
} // namespace quarrow

namespace quarrow::cli {

// The catalog as one find or du run uses it: the run lists the indexed places through it, so
// that it answers from the catalog where the options ask for that and refreshes the catalog
// where the run walks.
class CatalogRun {
public:
    // Opens the user's catalog when there is one (a run never makes one); a catalog that
    // cannot be used is named on err and left out, and the run walks.
    CatalogRun(const CliOptions& options, NetworkServices& network, std::FILE* err);
    ~CatalogRun();
    CatalogRun(const CatalogRun&) = delete;
    CatalogRun& operator=(const CatalogRun&) = delete;

    // What the run's engine lists through; null without a catalog.
    [[nodiscard]] FolderLister* Lister();
    // Writes what the run read into the catalog and says on err how old its answers were.
    void Finish(std::FILE* err);

private:
    std::unique_ptr<Catalog> catalog_;
    std::unique_ptr<CatalogLister> lister_;
};

// Says on err how old an answer from the catalog is, when some of it came from places not kept
// live: oldest is the oldest listing it used from them (0: none).
void SayCatalogAge(std::FILE* err, int64_t oldest);
// How long ago a time (seconds since 1970) was, in words: "5 minutes ago" and the like.
std::string AgeOf(int64_t time, int64_t now);
// A time as "2026-12-16 14:05" in the local time zone; "never" for 0.
std::string LocalMinute(int64_t time);

} // namespace quarrow::cli
