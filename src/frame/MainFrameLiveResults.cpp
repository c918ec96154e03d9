// The main window's side of results that follow the catalog: it notes what each run through
// indexed places asked for and hands what the catalog read again to the live results.
#include "frame/CMainFrame.h"
#include "frame/LiveResults.h"

namespace quarrow {

void CMainFrame::CreateLiveResults() {
    liveResults_ =
        std::make_unique<LiveResults>(engine_->Results(), document_, session_->Network(),
                                      [engine = engine_.get()] { return !engine->SearchIdle(); });
    connect(this, &CMainFrame::catalogFoldersChanged, this, &CMainFrame::FollowCatalog);
}

void CMainFrame::NoteLiveRun(const std::vector<const ResourceNode*>& starts, bool diskUsage,
                             const SearchRequest& request) {
    // Every start: one above an indexed place reached it too.
    LiveRun run;
    for (const ResourceNode* start : starts)
        run.starts.push_back(LiveRun::CopyChain(*start));
    run.diskUsage = diskUsage;
    run.size = diskUsageAllocated ? DiskUsageSize::Allocated : DiskUsageSize::Apparent;
    run.request = request;
    run.generation = engine_->Results().CurrentStamp().generation;
    liveResults_->NoteRun(std::move(run));
}

void CMainFrame::FollowCatalog(const std::vector<std::string>& folders) {
    const std::shared_ptr<Catalog> catalog = catalog_->Get();
    if (catalog)
        liveResults_->Follow(catalog, folders);
}

} // namespace quarrow
