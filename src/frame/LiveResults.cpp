/*
 * Keeps a result tree's folders in step with a catalog, on a thread of its own. NoteRun keeps the
 * runs of the tree's latest generation, and Follow queues the folders the catalog read again. Run
 * takes the queue in batches and waits while busy_ reports a run. For each folder it asks Rematch
 * what the folder holds now, once for each start of each current run that lies above it. The
 * matches are merged by file name and applied with a stamp taken before the batch; a folder the
 * tree reports Outdated is queued again.
 */
#include "frame/LiveResults.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogLister.h"
#include "catalog/CatalogPaths.h"
#include "resources/QuarrowDoc.h"
#include "search/SearchVisitors.h"
#include "search/Walk.h"

#include <cerrno>
#include <chrono>
#include <unordered_set>

namespace quarrow {
namespace {

// While a run goes, the thread looks this often whether it has ended.
constexpr std::chrono::milliseconds BusyPause{100};

// Walks one folder as a run's visitor would, without entering its sub-folders: their names are
// all that is kept of them.
class OneLevelVisitor : public WalkVisitor {
public:
    explicit OneLevelVisitor(WalkVisitor& run) : run_(run) {}
    [[nodiscard]] uint32_t ListMode() const override { return ListFiles | ListDirectories; }
    [[nodiscard]] bool ReportsEveryFile() const override { return run_.ReportsEveryFile(); }
    [[nodiscard]] const DiskUsageMeasure* Measure() const override { return run_.Measure(); }
    [[nodiscard]] bool Confined() const override { return run_.Confined(); }
    // The run's visitor sees the sub-folders first; only their names are kept, and clearing the
    // vector leaves the walk nothing to enter.
    void Listed(const ResourceNode& container,
                std::vector<std::unique_ptr<ResourceNode>>& folders) override {
        run_.Listed(container, folders);
        for (const auto& folder : folders)
            names.push_back(folder->name);
        folders.clear();
    }
    VisitAction File(std::string_view name) override {
        // Every match: a Stop of the run's would end the listing short.
        return run_.File(name) == VisitAction::Skip ? VisitAction::Skip : VisitAction::Continue;
    }

    std::vector<std::string> names;

private:
    WalkVisitor& run_;
};

// Keeps the files the walk reports and whether the folder could be listed.
class FolderReporter : public WalkReporter {
public:
    // Only a reported file is kept; the folder's sub-folders come through OneLevelVisitor's names
    // instead.
    void Found(ResultPathList list) override {
        if (!list.Empty() && list.Front().kind == NodeKind::File)
            files.push_back(list.Front());
    }
    // The last errno is kept; Rematch uses it to tell a gone folder from one it cannot list.
    void Skipped(const std::string&, int why) override { error = why; }

    std::vector<ResourceNode> files;
    int error = 0;
};

class NeverStopped : public WalkShare {
public:
    [[nodiscard]] bool Stopped() const override { return false; }
};

// The names of the folders from top (excluded) down to path (included).
std::vector<std::string> NamesBelow(const std::string& top, const std::string& path) {
    // Example: top "/a/" and path "/a/b/c/" give {"b", "c"}; empty names between doubled slashes
    // are skipped, and a last name with no slash after it is not returned.
    std::vector<std::string> names;
    size_t begin = top.size();
    for (size_t end = path.find('/', begin); end != std::string::npos;
         end = path.find('/', begin)) {
        if (end > begin)
            names.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return names;
}

} // namespace

// Gathers node and its ancestors bottom-up, then copies them top first, setting each copy's parent
// to the copy before it (the top's to null).
LiveRun::NodeChain LiveRun::CopyChain(const ResourceNode& node) {
    std::vector<const ResourceNode*> above;
    for (const ResourceNode* at = &node; at != nullptr; at = at->parent)
        above.push_back(at);
    NodeChain chain;
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        auto copy = std::make_shared<ResourceNode>(**it);
        copy->parent = chain.empty() ? nullptr : chain.back().get();
        chain.push_back(std::move(copy));
    }
    return chain;
}

LiveResults::LiveResults(ResultTree& tree, std::shared_ptr<CQuarrowDoc> document,
                         NetworkServices& network, std::function<bool()> busy)
    : tree_(tree), document_(std::move(document)), network_(network), busy_(std::move(busy)),
      thread_([this] { Run(); }) {
}

// stopping_ is set under the lock, so the thread cannot miss the notification between its check
// and its wait.
LiveResults::~LiveResults() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void LiveResults::NoteRun(LiveRun run) {
    if (run.starts.empty())
        return;
    std::lock_guard guard(lock_);
    // Runs of another generation are dropped, so runs_ holds only runs of the generation noted
    // last.
    std::erase_if(runs_, [&](const auto& kept) { return kept->generation != run.generation; });
    runs_.push_back(std::make_shared<const LiveRun>(std::move(run)));
}

void LiveResults::Follow(std::shared_ptr<Catalog> catalog,
                         const std::vector<std::string>& folders) {
    {
        std::lock_guard guard(lock_);
        // With no run to follow, the folders are dropped; the latest catalog replaces any earlier
        // one.
        if (runs_.empty())
            return;
        catalog_ = std::move(catalog);
        waiting_.insert(folders.begin(), folders.end());
    }
    wake_.notify_all();
}

void LiveResults::Run() {
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_)
            return;
        // busy_ is called without the lock, so NoteRun and Follow are not held up by it.
        guard.unlock();
        const bool busy = busy_();
        guard.lock();
        if (busy) {
            wake_.wait_for(guard, BusyPause, [this] { return stopping_.load(); });
            continue;
        }
        const std::set<std::string> folders = std::move(waiting_);
        waiting_.clear();
        // The batch, the runs and the catalog are copied under the lock, so the matching below
        // runs without it.
        const std::vector<std::shared_ptr<const LiveRun>> runs = runs_;
        const std::shared_ptr<Catalog> catalog = catalog_;
        guard.unlock();

        std::set<std::string> again; // a run began meanwhile: after it
        // Taken before any matching: ApplyFolder answers Outdated when the tree changed after it,
        // and the folder then waits for the next batch.
        const ResultTree::Stamp stamp = tree_.CurrentStamp();
        const std::unique_ptr<CatalogLister> lister =
            catalog->Lister(network_, Catalog::Answers::Always);
        for (const std::string& folder : folders) {
            if (stopping_)
                return;
            // Every run that reached the folder put its own matches there: the folder shows
            // what any of them matches now.
            FolderState shown;
            bool matched = false;
            bool failed = false;
            std::unordered_set<std::string> names;
            for (const auto& run : runs) {
                if (run->generation != stamp.generation)
                    continue;
                for (const LiveRun::NodeChain& start : run->starts) {
                    // After a failed rematch, no other start is tried for this folder and nothing
                    // is applied.
                    if (failed || !InTree(folder, start.back()->path))
                        continue;
                    FolderState state;
                    failed = !Rematch(*catalog, *lister, *run, start, folder, state);
                    // When the first matching start found the folder gone, later starts add
                    // nothing; otherwise later states add only files of new names, and the first
                    // state's folder and sub-folders stand.
                    if (failed || (matched && shown.gone))
                        continue;
                    if (!matched) {
                        shown = std::move(state);
                        matched = true;
                        for (const ResourceNode& file : shown.files)
                            names.insert(file.name);
                        continue;
                    }
                    for (ResourceNode& file : state.files)
                        if (names.insert(file.name).second)
                            shown.files.push_back(std::move(file));
                }
            }
            if (matched && !failed &&
                tree_.ApplyFolder(shown, stamp) == ResultTree::Applied::Outdated)
                again.insert(folder);
        }

        guard.lock();
        // Outdated folders rejoin the queue, so the next wait returns at once and the busy check
        // runs again.
        waiting_.insert(again.begin(), again.end());
    }
}

bool LiveResults::Rematch(Catalog& catalog, CatalogLister& lister, const LiveRun& run,
                          const LiveRun::NodeChain& start, const std::string& folder,
                          FolderState& state) {
    // The nodes from the Desktop down to the folder: the start's copies, then the folders
    // between, each with its whole path.
    std::vector<std::shared_ptr<const ResourceNode>> nodes(start.begin(), start.end());
    std::string path = start.back()->path;
    // Example: start path "/a/" and folder "/a/b/c/" add directory nodes "b" ("/a/b/") and "c"
    // ("/a/b/c/"), with attributes and time from the catalog where it holds them.
    for (const std::string& name : NamesBelow(path, folder)) {
        path += name + "/";
        auto node = std::make_shared<ResourceNode>();
        node->kind = NodeKind::Directory;
        node->flags = FolderFlags;
        node->name = name;
        node->path = path;
        node->parent = nodes.back().get();
        if (const auto kept = catalog.Find(path)) {
            node->attributes = kept->details.attributes;
            node->modified = ToNodeTime(kept->details.modified);
        }
        nodes.push_back(std::move(node));
    }
    // Linking top first leaves link at the folder, the front of state.folder's chain.
    std::shared_ptr<const ChainLink> link;
    for (const auto& node : nodes)
        link = ResultPathList::Link(*node, link);
    state.folder = ResultPathList(link);
    if (!catalog.Find(folder)) {
        state.gone = true;
        return true;
    }

    LinkedFiles linked;
    const DiskUsageMeasure measure{run.size, &linked};
    FilePattern pattern;
    std::string error;
    std::unique_ptr<WalkVisitor> matcher;
    if (run.diskUsage) {
        matcher = std::make_unique<DiskUsageVisitor>(measure);
    } else {
        // A pattern that does not compile gives false, so the folder is not applied.
        if (!pattern.CompilePattern(run.request.pattern, run.request.regularExpression,
                                    run.request.matchCase, error))
            return false;
        matcher = std::make_unique<NameMatchVisitor>(pattern);
    }
    OneLevelVisitor visitor(*matcher);
    FolderReporter reporter;
    NeverStopped share;
    Walk walk(*document_, visitor, reporter, share, &lister);
    // The walk owns a copy of the folder's node, parented to the node above it so that the walk
    // sees its whole chain.
    auto top = std::make_unique<ResourceNode>(*nodes.back());
    top->parent = nodes.size() > 1 ? nodes[nodes.size() - 2].get() : nullptr;
    walk.Run(std::move(top));
    if (reporter.error != 0) {
        // ENOENT or ENOTDIR means the folder is gone and is applied as such; any other error gives
        // false.
        state.gone = reporter.error == ENOENT || reporter.error == ENOTDIR;
        return state.gone;
    }
    state.files = std::move(reporter.files);
    state.folders = std::move(visitor.names);
    return true;
}

} // namespace quarrow
