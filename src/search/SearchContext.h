#pragma once

#include "search/FilePattern.h"
#include "search/ResultPathList.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace quarrow {

class CQuarrowDoc;
class StartNodeQueue;
struct ResourceNode;

// Receives every reported chain (it may keep it) and the path of every container a walk
// enters. Both run on the walking thread; owner is what Attach was given.
using FoundCallback = void (*)(ResultPathList list, void* owner);
using StatusCallback = void (*)(const std::string& path, void* owner);
// Told of every container a walk could not list (error is the errno value), on the walking
// thread.
using SkipCallback = void (*)(const std::string& path, int error, void* owner);

// One walk over the resource tree and what it needs: the request's options, the compiled
// pattern, the document whose enumerators list children, the callbacks through which results
// and progress leave, and the flag that stops it. Serves a search (one context per worker), a
// disk-usage run and the lookup of a typed address. Runs on the thread that owns it; Stop may
// be called from any thread.
class SearchContext {
public:
    SearchContext() = default;
    virtual ~SearchContext() = default;
    SearchContext(const SearchContext&) = delete;
    SearchContext& operator=(const SearchContext&) = delete;

    void Attach(CQuarrowDoc* document, FoundCallback found, void* owner, StatusCallback status);
    // Ends the walk at the next node it visits.
    void Stop() { running = false; }

    // Searches from startNode, which the walk takes over and deletes. False when the pattern
    // cannot be used (compileError says why); nothing is reported then.
    bool RunSearch(const std::string& patternText, ResourceNode* startNode);
    // Reports every file below startNode, which the walk takes over.
    bool RunDiskUsage(ResourceNode* startNode);
    // Follows a typed address level by level, reporting every server, share, drive and folder
    // on the way (see AddressResolution.cpp).
    void ResolveAddress(const std::string& address);

    FoundCallback foundCallback = nullptr;
    StatusCallback statusCallback = nullptr;
    SkipCallback skipCallback = nullptr;
    void* owner = nullptr;           // not owned
    int32_t threadIndex = 0;         // among the workers of one search
    StartNodeQueue* queue = nullptr; // not owned
    bool stopAtFirstMatch = true;
    std::atomic<bool> running{false}; // the walk goes on only while set
    bool addressMode = false;
    bool diskUsage = false;
    bool matchCase = false;
    bool regularExpression = false;
    bool fileDetails = true; // reported files carry size, times and attributes
    std::string pattern;     // the compiled text; the address in address mode
    FilePattern expression;
    CQuarrowDoc* document = nullptr; // not owned

    std::string compileError;    // why the last pattern could not be used
    bool addressReached = false; // address mode: the walk reported the address's last level
};

// The search walk: visits node (taking it over) below parent, depth first in the order the
// enumerators offer children, with the context the node or its parent carries. Has the shape
// of a NodeVisitor; returns false only when no context is found (the node is then deleted too).
bool SearchVisit(ResourceNode* node, ResourceNode* parent, void* userData);

} // namespace quarrow
