#include "platform/DirectoryListing.h"
#include "platform/NetworkServices.h"
#include "resources/QuarrowDoc.h"
#include "resources/TextCompare.h"
#include "search/SearchContext.h"

#include <memory>
#include <optional>
#include <vector>

namespace quarrow {
namespace {

bool ListsAsFolder(NodeKind kind) {
    return kind == NodeKind::Drive || kind == NodeKind::NetShare || kind == NodeKind::Share ||
           kind == NodeKind::Directory;
}

bool IsContainer(NodeKind kind) {
    return kind != NodeKind::File && kind != NodeKind::SelectedDirectory;
}

// A container being walked: the node, its children still to visit, and the copy of its chain
// that reports below it share (made at the first report).
struct Frame {
    std::unique_ptr<ResourceNode> node;
    std::shared_ptr<const ChainLink> link;
    WalkListing listing;                              // sub-containers, then files by entry
    std::vector<std::unique_ptr<ResourceNode>> files; // files some enumerators hand over whole
    size_t nextContainer = 0;
};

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

// The node of a folder below parent, from its entry.
std::unique_ptr<ResourceNode> FolderBelow(ResourceNode& parent, DirectoryEntry entry) {
    std::unique_ptr<ResourceNode> node(NewNode(NodeKind::Directory, FolderFlags, entry.name,
                                               parent.path + entry.name + "/", {}, &parent));
    node->attributes = entry.attributes;
    node->created =
        entry.hasCreated ? ToNodeTime(entry.created) : NodeTime{0.0, NodeTimeStatus::Null};
    node->accessed = ToNodeTime(entry.accessed);
    node->modified = ToNodeTime(entry.modified);
    return node;
}

// The walk keeps its own stack of containers instead of recursing, so that any depth a file
// system allows fits; the order of visits is that of a recursive depth-first walk: a
// container's sub-containers (each with everything below it) before its own files.
class Walk {
public:
    explicit Walk(SearchContext& context) : context_(context) {}

    void Run(std::unique_ptr<ResourceNode> start) {
        above_ = start->parent;
        Visit(std::move(start));
        // Ends: every pass either pops a frame or takes one child out of the top frame, and
        // no frame gets children added after it was listed.
        while (!frames_.empty()) {
            Frame& top = frames_.back();
            if (!context_.running) {
                frames_.pop_back(); // a stopped walk drops what is left unvisited
                continue;
            }
            if (top.nextContainer < top.listing.folders.size()) {
                std::unique_ptr<ResourceNode> child =
                    std::move(top.listing.folders[top.nextContainer++]);
                Adopt(*child, *top.node);
                Visit(std::move(child));
                continue;
            }
            VisitFiles(frames_.size() - 1);
            frames_.pop_back();
        }
    }

private:
    static void Adopt(ResourceNode& child, ResourceNode& parent) {
        child.parent = &parent;
        if (child.searchContext == nullptr)
            child.searchContext = parent.searchContext;
    }

    void Visit(std::unique_ptr<ResourceNode> node) {
        if (node->kind == NodeKind::File) {
            if (!context_.addressMode)
                VisitFile(std::move(node),
                          frames_.empty() ? BaseLink() : LinkOf(frames_.size() - 1));
            return;
        }
        if (IsContainer(node->kind))
            Enter(std::move(node));
    }

    void Enter(std::unique_ptr<ResourceNode> node) {
        if (context_.statusCallback != nullptr)
            context_.statusCallback(node->path, context_.owner);
        if (!context_.running)
            return;
        frames_.push_back(Frame{std::move(node), nullptr, {}, {}, 0});
        const size_t index = frames_.size() - 1;
        if (context_.addressMode && !AddressWork(index)) {
            frames_.pop_back();
            return;
        }
        if (!context_.running) {
            // An address that ends here, or a next level that does not exist.
            frames_.pop_back();
            return;
        }
        List(frames_[index]);
    }

    void List(Frame& frame) {
        ResourceNode* node = frame.node.get();
        const uint32_t mode = context_.addressMode ? ListDirectories : ListDirectories | ListFiles;
        int error = 0;
        if (nextLocalLevel_) {
            frame.listing.folders.push_back(FolderBelow(*node, std::move(*nextLocalLevel_)));
            nextLocalLevel_.reset();
        } else if (ListsAsFolder(node->kind)) {
            // A sub-folder must be on its parent folder's file system to be entered.
            std::optional<uint64_t> device;
            const size_t index = frames_.size() - 1;
            if (node->kind == NodeKind::Directory && index > 0 &&
                frames_[index - 1].listing.detailsKnown)
                device = frames_[index - 1].listing.device;
            context_.document->ListForWalk(node, mode, !context_.addressMode, device,
                                           context_.diskUsage && context_.fileDetails,
                                           frame.listing);
            ApplyFolderDetails(*node, frame.listing);
            error = frame.listing.error;
        } else {
            ChildListing listing = context_.document->ListChildren(mode, node);
            if (node->kind == NodeKind::Server)
                error = listing.error;
            for (auto& child : listing.children)
                (child->kind == NodeKind::File ? frame.files : frame.listing.folders)
                    .push_back(std::move(child));
            if (context_.addressMode && node->kind == NodeKind::WorkArea)
                KeepDriveOfAddress(frame.listing.folders);
        }
        if (error != 0 && context_.skipCallback != nullptr)
            context_.skipCallback(node->path, error, context_.owner);
    }

    void VisitFiles(size_t index) {
        Frame& frame = frames_[index];
        UniqueFd folder; // opened once, for the details of the files reported from this folder
        for (DirectoryEntry& entry : frame.listing.files) {
            if (!context_.running)
                return;
            if (!context_.diskUsage && !context_.expression.Matches(entry.name))
                continue;
            // The report's copy of the file is made in place: the name is tested before any
            // detail of the file is read, and the details only when someone needs them.
            auto link = std::make_shared<ChainLink>();
            link->above = LinkOf(index);
            CQuarrowDoc::FileForWalk(link->node, const_cast<ResourceNode*>(&link->above->node),
                                     entry, context_.fileDetails, frame.listing.fileDetailsKnown,
                                     folder);
            link->node.searchContext = frame.node->searchContext;
            ReportFile(std::move(link));
        }
        for (auto& file : frame.files) {
            if (!context_.running)
                return;
            Adopt(*file, *frame.node);
            VisitFile(std::move(file), LinkOf(index));
        }
    }

    void VisitFile(std::unique_ptr<ResourceNode> file, std::shared_ptr<const ChainLink> above) {
        if (!context_.running)
            return;
        if (context_.diskUsage || context_.expression.Matches(file->name))
            ReportFile(ResultPathList::Link(*file, std::move(above)));
    }

    void Report(std::shared_ptr<const ChainLink> link) {
        if (context_.foundCallback != nullptr)
            context_.foundCallback(ResultPathList(std::move(link)), context_.owner);
    }

    void ReportFile(std::shared_ptr<const ChainLink> link) {
        Report(std::move(link));
        if (context_.stopAtFirstMatch)
            context_.running = false;
    }

    std::shared_ptr<const ChainLink> LinkOf(size_t index) {
        Frame& frame = frames_[index];
        if (!frame.link)
            frame.link =
                ResultPathList::Link(*frame.node, index == 0 ? BaseLink() : LinkOf(index - 1));
        return frame.link;
    }

    // Copies of the nodes above the start node, which belong to the caller.
    std::shared_ptr<const ChainLink> BaseLink() {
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

    // Address mode (the context's pattern holds the address): false when the node is not on
    // the way to the address. May clear running where the address ends or does not go on.
    bool AddressWork(size_t index) {
        ResourceNode& node = *frames_[index].node;
        const bool network = node.path.starts_with("//");
        const bool isServer = node.kind == NodeKind::Server;
        if (!isServer && !ListsAsFolder(node.kind))
            return true; // the work area and network containers are entered, not reported
        if (!OnTheWay(node.path))
            return false;
        const std::string component = NextComponent(node.path.size());
        if (isServer) {
            if (!component.empty() && component.back() == '$')
                CheckHiddenShare(node, component);
            Report(LinkOf(index));
            context_.addressReached = component.empty();
            return true;
        }
        Report(LinkOf(index));
        // The last level of the address, or a next level that does not exist, ends the walk.
        if (component.empty()) {
            context_.addressReached = true;
            context_.running = false;
        } else if (!network) {
            // A local address goes down by the path itself, level by level, never by listing
            // a folder: a parent that may be traversed but not read still leads on.
            DirectoryEntry entry;
            int error = 0;
            if (StatPath(node.path + component, entry, error) &&
                (entry.attributes & AttrDirectory) != 0) {
                entry.name = component;
                nextLocalLevel_ = std::move(entry);
            } else {
                context_.running = false;
            }
        }
        return true;
    }

    // Whether path is a prefix of the address followed by a separator. Network names ignore
    // letter case as the servers do; local paths are exact, as the file system is.
    bool OnTheWay(std::string_view path) const {
        const std::string address = context_.pattern + "/";
        if (path.size() > address.size())
            return false;
        const std::string_view head = std::string_view(address).substr(0, path.size());
        return path.starts_with("//") ? EqualsNoCase(head, path) : head == path;
    }

    std::string NextComponent(size_t length) const {
        const std::string& address = context_.pattern;
        if (length >= address.size())
            return {};
        const size_t slash = address.find('/', length);
        return address.substr(length,
                              slash == std::string::npos ? std::string::npos : slash - length);
    }

    // A hidden share is not in the server's listing: ask for it, and add it to the names listed
    // under the server when it exists; when it does not, the walk ends here.
    void CheckHiddenShare(const ResourceNode& server, const std::string& share) {
        if (context_.document->Network().ShareGetInfo(server.name, share) != NetSuccess) {
            context_.running = false;
            return;
        }
        context_.document->AddName(server.name, share);
    }

    // Of the drives whose root begins the address, only the one with the longest mount point
    // leads to it (a path under /home follows the /home drive, not /).
    void KeepDriveOfAddress(std::vector<std::unique_ptr<ResourceNode>>& drives) const {
        size_t longest = 0;
        for (const auto& drive : drives)
            if (OnTheWay(drive->path))
                longest = std::max(longest, drive->path.size());
        std::erase_if(drives, [&](const auto& drive) {
            return !(OnTheWay(drive->path) && drive->path.size() == longest);
        });
    }

    SearchContext& context_;
    std::vector<Frame> frames_;
    std::optional<DirectoryEntry> nextLocalLevel_; // address mode: the local folder to go to
    const ResourceNode* above_ = nullptr;          // the start node's parent: not owned
    std::shared_ptr<const ChainLink> base_;
    bool baseMade_ = false;
};

} // namespace

bool SearchVisit(ResourceNode* node, ResourceNode* parent, void*) {
    if (node == nullptr)
        return false;
    std::unique_ptr<ResourceNode> owned(node);
    node->parent = parent;
    if (node->searchContext == nullptr && parent != nullptr)
        node->searchContext = parent->searchContext;
    if (node->searchContext == nullptr)
        return false;
    SearchContext& context = *node->searchContext;
    if (!context.running)
        return true;
    Walk(context).Run(std::move(owned));
    return true;
}

} // namespace quarrow
