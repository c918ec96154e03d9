#pragma once

#include "search/WalkReporter.h"

#include <atomic>
#include <string>

namespace quarrow {

class CQuarrowDoc;

// Follows a typed address level by level, as the views will show it: builds the chain above
// the typed server or drive, enters only the containers on the way and reports each level it
// reaches (server, share, drive, folder) to the reporter, with the places it could not list.
// Runs on the calling thread; Stop may be called from any thread.
class AddressLookup {
public:
    explicit AddressLookup(CQuarrowDoc& document) : document_(document) {}
    AddressLookup(const AddressLookup&) = delete;
    AddressLookup& operator=(const AddressLookup&) = delete;

    // True when the walk reported the address's last level; an address that names nothing
    // (empty, a bare name, a relative path) reports nothing.
    bool Resolve(const std::string& address, WalkReporter& reporter);
    // Ends the lookup under way at the next node it visits, and any later one at its start.
    void Stop() { stopped_ = true; }

private:
    CQuarrowDoc& document_;
    std::atomic<bool> stopped_{false};
};

} // namespace quarrow
