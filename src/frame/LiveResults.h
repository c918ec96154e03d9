#pragma once

#include "search/DiskUsageMeasure.h"
#include "search/ResultTree.h"
#include "search/SearchEngine.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quarrow {

class Catalog;
class CatalogLister;
class CQuarrowDoc;
class NetworkServices;

// What one run asked for, kept so that its results can follow the catalog's changes: its start
// nodes (each with copies of the nodes above it), and how it matched files.
struct LiveRun {
    // A start node and everything above it, top first, each linked to the one before.
    using NodeChain = std::vector<std::shared_ptr<const ResourceNode>>;
    std::vector<NodeChain> starts;
    bool diskUsage = false;
    DiskUsageSize size = DiskUsageSize::Apparent; // disk usage
    SearchRequest request;                        // a search
    uint64_t generation = 0;                      // the tree's emptying count when the run started

    // Copies node and the nodes above it.
    static NodeChain CopyChain(const ResourceNode& node);
};

// Keeps the result tree's runs in step with the catalog: every folder the catalog read again
// that lies below a run's start node is listed from the catalog and matched as the run
// matched (the files any of the runs there matches), on a thread of its own, and the tree takes
// the folder's current state (new, gone, changed files; sub-folders gone). A new sub-folder
// comes as a folder read again itself. While a run goes, the folders wait: a run adds each file
// once only where it knows what came before it. Only indexed places are read again, so the
// results of a run that reached none stay as it left them.
class LiveResults {
public:
    // busy says, on the thread, whether a run is going.
    LiveResults(ResultTree& tree, std::shared_ptr<CQuarrowDoc> document, NetworkServices& network,
                std::function<bool()> busy);
    ~LiveResults(); // waits for the folder under way
    LiveResults(const LiveResults&) = delete;
    LiveResults& operator=(const LiveResults&) = delete;

    // A run that has begun; runs of a tree since emptied are forgotten.
    void NoteRun(LiveRun run);
    // Folders of catalog that were read again.
    void Follow(std::shared_ptr<Catalog> catalog, const std::vector<std::string>& folders);

private:
    void Run();
    // The folder's state as run's matching sees it from the catalog; false when it cannot
    // be listed for another reason than being gone.
    bool Rematch(Catalog& catalog, CatalogLister& lister, const LiveRun& run,
                 const LiveRun::NodeChain& start, const std::string& folder, FolderState& state);

    ResultTree& tree_;
    const std::shared_ptr<CQuarrowDoc> document_;
    NetworkServices& network_;
    const std::function<bool()> busy_;

    mutable std::mutex lock_; // guards everything below
    std::condition_variable wake_;
    std::vector<std::shared_ptr<const LiveRun>> runs_;
    std::shared_ptr<Catalog> catalog_;
    std::set<std::string> waiting_;
    std::atomic<bool> stopping_{false}; // also read between folders, without the lock
    std::thread thread_;                // last: it starts once everything above is made
};

} // namespace quarrow
