#pragma once

#include "search/Walk.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace quarrow {

class CQuarrowDoc;
struct ResourceNode;

// One walk on the calling thread and what it needs: the request's options, the document whose
// enumerators list children, the callbacks through which results and progress leave, and the
// flag that stops it. Serves a search, a disk-usage run and the lookup of a typed address on
// the thread that calls it; Stop may be called from any thread. (The search engine's workers
// share their walks through its queue instead.)
class SearchContext : public WalkShare {
public:
    SearchContext() = default;
    SearchContext(const SearchContext&) = delete;
    SearchContext& operator=(const SearchContext&) = delete;

    void Attach(CQuarrowDoc* document, FoundCallback found, void* owner, StatusCallback status);
    // Ends the walk at the next node it visits.
    void Stop() { running = false; }
    [[nodiscard]] bool Stopped() const override { return !running; }

    // Searches from start. False when the pattern cannot be used (compileError says why);
    // nothing is reported then.
    bool RunSearch(const std::string& patternText, std::unique_ptr<ResourceNode> start);
    // Reports every file below start.
    void RunDiskUsage(std::unique_ptr<ResourceNode> start);
    // Follows a typed address level by level, reporting every server, share, drive and folder
    // on the way (see AddressResolution.cpp).
    void ResolveAddress(const std::string& address);

    FoundCallback foundCallback = nullptr;
    StatusCallback statusCallback = nullptr;
    SkipCallback skipCallback = nullptr;
    void* owner = nullptr;            // not owned
    std::atomic<bool> running{false}; // the walk goes on only while set
    bool matchCase = false;
    bool regularExpression = false;
    bool fileDetails = true;         // reported files carry size, times and attributes
    CQuarrowDoc* document = nullptr; // not owned

    std::string compileError;    // why the last pattern could not be used
    bool addressReached = false; // address lookup: the walk reported the address's last level

private:
    void RunWalk(WalkVisitor& visitor, std::unique_ptr<ResourceNode> start);
};

} // namespace quarrow
