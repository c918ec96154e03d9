#include "search/Walk.h"

#include "platform/NetworkServices.h"
#include "platform/TreeLimits.h"
#include "resources/EntryNodes.h"
#include "resources/QuarrowDoc.h"
#include "search/WalkListing.h"

namespace quarrow {
namespace {

// Open folders one walk keeps at most; the shallowest are closed first, and a folder whose
// descriptor was closed is opened again by its path when something below it still needs it.
constexpr size_t MaxOpenFolders = 48;

bool IsLocalFolder(const ResourceNode& node, std::string_view path) {
    return ListsAsFolder(node.kind) && !path.starts_with("//");
}

// A listed folder's own details, which its node did not carry when its parent was listed.
void ApplyFolderDetails(ResourceNode& node, const WalkListing& listing) {
    if (!listing.detailsKnown)
        return;
    const DirectoryEntry& details = listing.details;
    node.attributes = (node.attributes & ~AttrReadOnly) | (details.attributes & AttrReadOnly);
    node.created =
        details.hasCreated ? ToNodeTime(details.created) : NodeTime{0.0, NodeTimeStatus::Null};
    node.accessed = ToNodeTime(details.accessed);
    node.modified = ToNodeTime(details.modified);
    node.flags |= HasTimes;
}

} // namespace

// A container being walked: the node, its children still to visit, its open folder while what
// lies below it is walked, and the copy of its chain that reports below it share (made at the
// first report).
struct Walk::Frame {
    std::unique_ptr<ResourceNode> node;
    size_t pathLength = 0; // of path_, while this frame is on the stack
    std::shared_ptr<const ChainLink> link;
    WalkListing listing;                              // sub-containers, then files by entry
    std::vector<std::unique_ptr<ResourceNode>> files; // files some enumerators hand over whole
    size_t nextContainer = 0;
    std::shared_ptr<const UniqueFd> folder;  // local folders; null once closed
    std::optional<DirectoryEntry> onlyChild; // listed instead of the container's own children
};

class Walk::Entered : public ContainerVisit {
public:
    Entered(Walk& walk, size_t index) : walk_(walk), index_(index) {}
    [[nodiscard]] const ResourceNode& Node() const override { return *walk_.frames_[index_].node; }
    // Asked while the container is the top frame.
    [[nodiscard]] const std::string& Path() const override { return walk_.path_; }
    void Report() override { walk_.ReportContainer(index_); }
    void GoStraightTo(DirectoryEntry folder) override {
        walk_.frames_[index_].onlyChild = std::move(folder);
    }

private:
    Walk& walk_;
    size_t index_;
};

Walk::Walk(CQuarrowDoc& document, WalkVisitor& visitor, WalkReporter& reporter, WalkShare& share,
           FolderLister* lister)
    : document_(document), lister_(lister), visitor_(visitor), reporter_(reporter),
      fileDetails_(reporter.WantsFileDetails() && !reporter.WantsPathsOnly()),
      pathsOnly_(reporter.WantsPathsOnly()), share_(share) {
}

Walk::~Walk() = default;

void Walk::Run(std::unique_ptr<ResourceNode> start) {
    above_ = start->parent;
    for (const ResourceNode* node = above_; node != nullptr; node = node->parent)
        ++baseLevel_;
    Visit(std::move(start));
    Drain();
}

void Walk::Run(PendingFolder folder) {
    above_ = folder.node->parent;
    path_ = std::move(folder.path);
    base_ = std::move(folder.above);
    baseMade_ = true;
    baseLevel_ = base_ ? base_->level + 1 : 0;
    startParentFolder_ = std::move(folder.parentFolder);
    startDevice_ = folder.device;
    Visit(std::move(folder.node));
    Drain();
}

bool Walk::Ended() const {
    return stopped_ || share_.Stopped();
}

// Ends: every pass either pops a frame or takes one child out of the top frame, and no frame
// gets children added after it was listed.
void Walk::Drain() {
    while (!frames_.empty()) {
        Frame& top = frames_.back();
        if (Ended()) {
            PopFrame(); // an ended walk drops what is left unvisited
            continue;
        }
        if (top.nextContainer < top.listing.folders.size()) {
            std::unique_ptr<ResourceNode> child =
                std::move(top.listing.folders[top.nextContainer++]);
            child->parent = top.node.get();
            Visit(std::move(child));
            continue;
        }
        VisitFiles(frames_.size() - 1);
        PopFrame();
    }
}

void Walk::PopFrame() {
    if (frames_.back().folder)
        --openFolders_;
    frames_.pop_back();
    firstMaybeOpen_ = std::min(firstMaybeOpen_, frames_.size());
    firstGivable_ = std::min(firstGivable_, frames_.size());
    PathToTop();
}

void Walk::PathToTop() {
    if (frames_.empty())
        path_.clear();
    else if (frames_.back().node->path.empty())
        path_.resize(frames_.back().pathLength); // the popped path began with it
    else
        path_ = frames_.back().node->path;
}

std::string Walk::PathOf(size_t index) const {
    const Frame& frame = frames_[index];
    return frame.node->path.empty() ? path_.substr(0, frame.pathLength) : frame.node->path;
}

size_t Walk::LevelOfNext() const {
    return baseLevel_ + frames_.size();
}

void Walk::Visit(std::unique_ptr<ResourceNode> node) {
    if (node->kind == NodeKind::File) {
        VisitFileNode(std::move(node), frames_.empty() ? BaseLink() : LinkOf(frames_.size() - 1));
        return;
    }
    if (IsContainer(node->kind))
        Enter(std::move(node));
}

void Walk::Enter(std::unique_ptr<ResourceNode> node) {
    // A folder the walk listed takes its path from its folder's, a container given away
    // came with its path (see Run), and anything else has its own.
    if (!node->path.empty()) {
        path_ = node->path;
    } else if (!frames_.empty()) {
        path_ += node->name;
        path_ += '/';
    }
    if (LevelOfNext() >= CurrentTreeLimits().depth) {
        // Refused before anything of it is read: a server whose every folder holds another
        // ends here.
        reporter_.Skipped(path_, ErrorTooDeep);
        PathToTop();
        return;
    }
    reporter_.Entering(path_);
    reporter_.WaitWhilePaused();
    if (Ended()) {
        PathToTop();
        return;
    }
    frames_.push_back(
        Frame{std::move(node), path_.size(), nullptr, {}, {}, 0, nullptr, std::nullopt});
    const size_t index = frames_.size() - 1;
    Entered visit(*this, index);
    const VisitAction action = visitor_.Container(visit);
    if (action == VisitAction::Stop)
        stopped_ = true;
    if (action != VisitAction::Continue || Ended()) {
        PopFrame();
        return;
    }
    List(frames_[index], index);
    visitor_.Listed(*frames_[index].node, frames_[index].listing.folders);
    ShareWork();
}

void Walk::ReportContainer(size_t index) {
    // The reported node carries its whole path, as every reported node does; the chain above
    // it is the one its files share.
    ResourceNode reported = *frames_[index].node;
    if (reported.path.empty())
        reported.path = PathOf(index);
    Report(ResultPathList::Link(reported, index == 0 ? BaseLink() : LinkOf(index - 1)));
}

void Walk::List(Frame& frame, size_t index) {
    ResourceNode* node = frame.node.get();
    int error = 0;
    if (frame.onlyChild) {
        frame.listing.folders.push_back(PathlessFolderNodeOf(*node, *frame.onlyChild));
        frame.onlyChild.reset();
    } else if (ListsAsFolder(node->kind)) {
        // A sub-folder must be on its parent folder's file system to be entered.
        std::optional<uint64_t> device = startDevice_;
        if (index > 0)
            device = frames_[index - 1].listing.device;
        if (node->kind != NodeKind::Directory)
            device.reset();
        const int parentFolder = node->kind == NodeKind::Directory ? ParentFolderOf(index) : -1;
        const WalkListingRequest request{visitor_.ListMode(),
                                         visitor_.Confined(),
                                         device,
                                         visitor_.ReportsEveryFile() && fileDetails_,
                                         parentFolder,
                                         visitor_.Measure()};
        frame.listing = lister_ != nullptr
                            ? lister_->List(*node, path_, request)
                            : ListForWalk(document_.Network(), *node, path_, request);
        if (frame.listing.folder.Valid())
            KeepOpenFolder(index, std::move(frame.listing.folder));
        ApplyFolderDetails(*node, frame.listing);
        error = frame.listing.error;
    } else {
        ChildListing listing = document_.EnumChildren(visitor_.ListMode(), *node);
        if (node->kind == NodeKind::Server)
            error = listing.error;
        for (auto& child : listing.children)
            (child->kind == NodeKind::File ? frame.files : frame.listing.folders)
                .push_back(std::move(child));
    }
    if (error != 0)
        reporter_.Skipped(path_, error);
}

void Walk::KeepOpenFolder(size_t index, UniqueFd folder) {
    if (!frames_[index].folder)
        ++openFolders_;
    frames_[index].folder = std::make_shared<const UniqueFd>(std::move(folder));
    firstMaybeOpen_ = std::min(firstMaybeOpen_, index);
    // The shallowest frames give up theirs first: a deep chain keeps only the folders nearest
    // to where the walk is.
    for (size_t i = firstMaybeOpen_; openFolders_ > MaxOpenFolders && i < frames_.size(); ++i) {
        if (i != index && frames_[i].folder) {
            frames_[i].folder.reset(); // a container given away keeps its own reference
            --openFolders_;
        }
        if (!frames_[i].folder)
            firstMaybeOpen_ = i + 1;
    }
}

int Walk::OpenFolderOf(size_t index) {
    Frame& frame = frames_[index];
    if (!frame.folder && IsLocalFolder(*frame.node, PathOf(index))) {
        int error = 0;
        UniqueFd folder = OpenDirectory(PathOf(index), error);
        if (folder.Valid())
            KeepOpenFolder(index, std::move(folder));
    }
    return frame.folder ? frame.folder->Get() : -1;
}

int Walk::ParentFolderOf(size_t index) {
    if (index == 0)
        return startParentFolder_ ? startParentFolder_->Get() : -1;
    return OpenFolderOf(index - 1);
}

void Walk::ShareWork() {
    if (!share_.WantsWork())
        return;
    // The shallowest containers not yet entered hold the most below them. A frame never gets
    // containers back once it has none left, so the search starts where the last one ended.
    for (size_t& i = firstGivable_; i < frames_.size(); ++i) {
        Frame& frame = frames_[i];
        const size_t left = frame.listing.folders.size() - frame.nextContainer;
        if (left == 0)
            continue;
        const std::shared_ptr<const ChainLink> link = LinkOf(i);
        const std::optional<uint64_t> device = frame.listing.device;
        const std::string path = PathOf(i);
        std::vector<PendingFolder> given;
        for (size_t count = (left + 1) / 2; count > 0; --count) {
            std::unique_ptr<ResourceNode> node = std::move(frame.listing.folders.back());
            frame.listing.folders.pop_back();
            node->parent = &link->node;
            // The walk that takes it starts from its whole path; the node keeps none, so that
            // the chains below it keep none per level either.
            std::string nodePath = node->path.empty() ? path + node->name + "/" : node->path;
            given.push_back(
                PendingFolder{std::move(node), std::move(nodePath), link, frame.folder, device});
        }
        share_.Give(std::move(given));
        return;
    }
}

void Walk::VisitFiles(size_t index) {
    const ListedFiles& files = frames_[index].listing.files;
    for (size_t i = 0; i < files.Size(); ++i) {
        if (Ended())
            return;
        const std::string_view name = files.Name(i);
        const VisitAction action = visitor_.File(name);
        if (action == VisitAction::Skip)
            continue;
        if (pathsOnly_) {
            reporter_.FoundPath(path_, name);
            if (action == VisitAction::Stop) {
                stopped_ = true;
                return;
            }
            continue;
        }
        // The report's copy of the file is made in place: the name is tested before any
        // detail of the file is read, and the details only when someone needs them.
        DirectoryEntry entry = files.Entry(i);
        auto link = std::make_shared<ChainLink>();
        link->above = LinkOf(index);
        link->level = link->above->level + 1;
        if (!fileDetails_) {
            FillNamedFileNode(link->node, link->above->node, entry);
        } else {
            if (!frames_[index].listing.fileDetailsKnown)
                ReadFileDetails(OpenFolderOf(index), entry);
            FillFileNode(link->node, link->above->node, entry);
        }
        // The folder's copy in the chain may keep no path: the file's is made from the walk's.
        if (link->above->node.path.empty())
            link->node.path.insert(0, path_);
        Report(std::move(link));
        if (action == VisitAction::Stop) {
            stopped_ = true;
            return;
        }
    }
    for (auto& file : frames_[index].files) {
        if (Ended())
            return;
        file->parent = frames_[index].node.get();
        VisitFileNode(std::move(file), LinkOf(index));
    }
}

void Walk::VisitFileNode(std::unique_ptr<ResourceNode> file,
                         std::shared_ptr<const ChainLink> above) {
    if (Ended())
        return;
    const VisitAction action = visitor_.File(file->name);
    if (action == VisitAction::Skip)
        return;
    if (pathsOnly_)
        reporter_.FoundPath(file->path, {});
    else
        Report(ResultPathList::Link(*file, std::move(above)));
    if (action == VisitAction::Stop)
        stopped_ = true;
}

void Walk::Report(std::shared_ptr<const ChainLink> link) {
    reporter_.Found(ResultPathList(std::move(link)));
}

std::shared_ptr<const ChainLink> Walk::LinkOf(size_t index) {
    // Made at the first report below a frame, for every frame above it that has none yet; in a
    // loop from the deepest that has one, since a chain may be deeper than the stack allows to
    // recurse.
    size_t first = index + 1;
    while (first > 0 && !frames_[first - 1].link)
        --first;
    for (size_t i = first; i <= index; ++i)
        frames_[i].link =
            ResultPathList::Link(*frames_[i].node, i == 0 ? BaseLink() : frames_[i - 1].link);
    return frames_[index].link;
}

// Copies of the nodes above the start node, which belong to the caller.
std::shared_ptr<const ChainLink> Walk::BaseLink() {
    if (!baseMade_) {
        std::vector<const ResourceNode*> chain;
        for (const ResourceNode* node = above_; node != nullptr; node = node->parent)
            chain.push_back(node);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            base_ = ResultPathList::Link(**it, base_);
        baseMade_ = true;
    }
    return base_;
}

} // namespace quarrow
