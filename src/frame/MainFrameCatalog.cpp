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
    // Every indexed place answers from the catalog, live or not: the window keeps its local
    // places live itself, a share is meant to show at once, and the thread manager says how
    // fresh each answer is (Update reads a place again).
    const std::shared_ptr<Catalog> catalog = catalog_->Get();
    std::unique_ptr<CatalogLister> lister;
    std::map<std::string, CatalogStart> fromCatalog;
    if (catalog) {
        lister = catalog->Lister(session_->Network(), Catalog::Answers::Always);
        // Live as the lister takes it: kept so by this window or by another program.
        const std::vector<std::string> live = catalog->LivePlaces();
        for (const ResourceNode* start : starts) {
            const auto kept = catalog->Find(start->path);
            if (!kept || !catalog->Covers(start->path))
                continue;
            CatalogStart answer{false, kept->readAt};
            for (const std::string& place : live)
                answer.live = answer.live || InTree(start->path, place);
            fromCatalog.emplace(start->path, answer);
        }
    }
    engine_->SetFolderLister(lister.get());
    if (!run()) {
        engine_->SetFolderLister(runLister_.get()); // the run it was given for never started
        return false;
    }
    // The last run's workers are joined once the next has started: its lister may go.
    runLister_ = std::move(lister);
    runCatalog_ = catalog;
    catalogStarts_ = std::move(fromCatalog);
    runStarted_ = std::time(nullptr);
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
