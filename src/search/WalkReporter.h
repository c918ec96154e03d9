#pragma once

#include "search/ResultPathList.h"

#include <string>
#include <string_view>

namespace quarrow {

// Where a walk's reports go: the nodes it found, the places it could not list, and its
// progress. The search engine makes one per worker and hands it to every walk that worker
// runs; a lone walk (the lookup of an address) brings its own. Called only on the walking
// thread, so what a reporter gathers needs no lock until it hands it on.
class WalkReporter {
public:
    virtual ~WalkReporter() = default;

    // Whether reported files carry their size, times and attributes; reading them costs a
    // lookup per file where the listing did not bring them. Asked once, as a walk starts.
    [[nodiscard]] virtual bool WantsFileDetails() const { return true; }
    // Whether full paths are all that is wanted: then no chain is built per file, and files
    // come to FoundPath instead of Found. Asked once, as a walk starts.
    [[nodiscard]] virtual bool WantsPathsOnly() const { return false; }

    // The walk enters the container at path, before listing it.
    virtual void Entering(const std::string& path) { (void)path; }
    // Returns when the walk may go on: blocks while the run is paused. The walk calls it as it
    // enters each container, holding no lock and no report.
    virtual void WaitWhilePaused() {}
    // A reported node (a matching file, or a level the visitor reports) with its chain.
    virtual void Found(ResultPathList list) = 0;
    // A reported file by its full path in two pieces (folder, then name; name is empty when
    // folder is the whole path), for a reporter that WantsPathsOnly.
    virtual void FoundPath(const std::string& folder, std::string_view name) {
        (void)folder;
        (void)name;
    }
    // A container the walk could not list, with the errno value that says why.
    virtual void Skipped(const std::string& path, int error) {
        (void)path;
        (void)error;
    }
};

} // namespace quarrow
