// The main window's side of the catalog: it opens the user's catalog, lists the runs' start
// nodes through it where it holds them, and passes on what its watches read again.
#include "catalog/CatalogLister.h"
#include "catalog/CatalogPaths.h"
#include "frame/CMainFrame.h"

#include <ctime>

namespace quarrow {

void CMainFrame::CreateCatalog() {
    catalog_ =
        std::make_unique<DesktopCatalog>(*session_, CatalogStore::DefaultFile(), CatalogSettings());
    connect(catalog_.get(), &DesktopCatalog::problem, this, &CMainFrame::SetMessageText);
    connect(catalog_.get(), &DesktopCatalog::foldersChanged, this,
            &CMainFrame::catalogFoldersChanged);
    catalog_->Start();
}

DesktopCatalog::Settings CMainFrame::CatalogSettings() const {
    DesktopCatalog::Settings settings;
    settings.maxBytes = static_cast<uint64_t>(catalogMaxMegabytes) << 20;
    settings.checkInterval = std::chrono::minutes(catalogCheckMinutes);
    settings.workers = workerCount;
    return settings;
}

bool CMainFrame::StartThroughCatalog(const std::vector<const ResourceNode*>& starts,
                                     const std::function<bool()>& run) {
    // The catalog is asked on a thread of the session: its file may be on a slow or locked
    // disk. One that does not answer in time is passed by, and the run walks.
    std::vector<std::string> paths;
    for (const ResourceNode* start : starts)
        paths.push_back(start->path);
    std::optional<DesktopCatalog::RunSide> side = catalog_->PrepareRun(std::move(paths));
    QString note;
    if (!side) {
        side.emplace();
        note = tr("The catalog did not answer in time; this run walks");
    }
    std::map<std::string, CatalogStart> fromCatalog;
    for (const auto& [path, start] : side->starts)
        fromCatalog.emplace(path, CatalogStart{start.live, start.readAt});
    engine_->SetFolderLister(side->lister.get());
    if (!run()) {
        engine_->SetFolderLister(runLister_.get()); // the run it was given for never started
        return false;
    }
    // The last run's workers are joined once the next has started: its lister may go.
    runLister_ = std::move(side->lister);
    runCatalog_ = side->catalog;
    catalogStarts_ = std::move(fromCatalog);
    runStarted_ = std::time(nullptr);
    runNote_ = note;
    return true;
}

std::optional<int64_t> CMainFrame::CatalogVerified(const std::string& path) const {
    const auto found = catalogStarts_.find(path);
    if (found == catalogStarts_.end())
        return std::nullopt;
    // A live place holds what the disk holds as the run starts; any other as its oldest
    // listing given.
    if (found->second.live)
        return runStarted_;
    const int64_t oldest = runLister_ != nullptr ? runLister_->OldestAnswer() : 0;
    return oldest != 0 ? std::min(oldest, found->second.readAt) : found->second.readAt;
}

} // namespace quarrow
