#pragma once

#include "platform/UniqueFd.h"
#include "search/ResultPathList.h"
#include "search/WalkReporter.h"
#include "search/WalkVisitor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class CQuarrowDoc;
class FolderLister;

// A container one walk has listed but not entered, handed to another walk.
struct PendingFolder {
    std::unique_ptr<ResourceNode> node;           // its parent is above's node; no path of its own
    std::string path;                             // its whole path
    std::shared_ptr<const ChainLink> above;       // the copies of everything above it
    std::shared_ptr<const UniqueFd> parentFolder; // the open folder it lies in (local folders)
    std::optional<uint64_t> device;               // the file system it must be on
};

// What the walks of one start node share: whether they must end, and where a walk gives away
// containers for idle workers to take. Called on the walking threads.
class WalkShare {
public:
    virtual ~WalkShare() = default;
    [[nodiscard]] virtual bool Stopped() const = 0;
    // Whether some worker waits for containers to walk.
    [[nodiscard]] virtual bool WantsWork() const { return false; }
    virtual void Give(std::vector<PendingFolder> folders) { (void)folders; }
};

// One depth-first walk over the resource tree on the calling thread. It keeps its own stack of
// containers instead of recursing, so any depth fits the stack; each local folder is opened
// relative to its parent's open folder, so a deep chain costs time linear in its depth; and the
// chain's folders keep their names, not their paths: the walk keeps one path, that of the
// container it is in, so a deep chain also costs memory linear in its depth. A container nested
// deeper than CurrentTreeLimits allow is not entered: it is reported as skipped.
// Within one walk the order of visits is that of a recursive depth-first walk: a container's
// sub-containers (each with everything below it) before its own files. While another worker
// waits, the walk gives away containers it has listed but not entered, the shallowest first.
class Walk {
public:
    // Folders, drives and shares are listed through lister when there is one (the catalog's),
    // else directly.
    Walk(CQuarrowDoc& document, WalkVisitor& visitor, WalkReporter& reporter, WalkShare& share,
         FolderLister* lister = nullptr);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Walks from start; start's parent (and everything above it) belongs to the caller and
    // outlives the walk.
    void Run(std::unique_ptr<ResourceNode> start);
    // Walks a container another walk gave away.
    void Run(PendingFolder folder);

private:
    struct Frame;
    class Entered;

    void Visit(std::unique_ptr<ResourceNode> node);
    void Enter(std::unique_ptr<ResourceNode> node);
    void ReportContainer(size_t index);
    [[nodiscard]] std::string PathOf(size_t index) const;
    // Makes path_ the top frame's path again, after a deeper container was left.
    void PathToTop();
    [[nodiscard]] size_t LevelOfNext() const;
    void List(Frame& frame, size_t index);
    void VisitFiles(size_t index);
    void VisitFileNode(std::unique_ptr<ResourceNode> file, std::shared_ptr<const ChainLink> above);
    void Report(std::shared_ptr<const ChainLink> link);
    [[nodiscard]] bool Ended() const;
    void Drain();
    void ShareWork();
    void PopFrame();
    void KeepOpenFolder(size_t index, UniqueFd folder);
    int OpenFolderOf(size_t index);
    [[nodiscard]] int ParentFolderOf(size_t index);
    [[nodiscard]] std::shared_ptr<const ChainLink> LinkOf(size_t index);
    [[nodiscard]] std::shared_ptr<const ChainLink> BaseLink();

    CQuarrowDoc& document_;
    FolderLister* lister_; // not owned; null: folders are listed directly
    WalkVisitor& visitor_;
    WalkReporter& reporter_;
    const bool fileDetails_; // reported files carry their details
    const bool pathsOnly_;   // files are reported by path, without a chain
    WalkShare& share_;
    bool stopped_ = false;
    std::vector<Frame> frames_;
    const ResourceNode* above_ = nullptr; // the start node's parent: not owned
    std::shared_ptr<const ChainLink> base_;
    bool baseMade_ = false;
    std::shared_ptr<const UniqueFd> startParentFolder_; // a given container's open parent
    std::optional<uint64_t> startDevice_;               // a given container's file system
    size_t openFolders_ = 0;                            // frames holding an open folder
    size_t firstMaybeOpen_ = 0;                         // frames below this index hold none
    size_t firstGivable_ = 0; // frames below this index have no container left to give away
    // The path of the top frame's container. A frame whose node has no path of its own (a
    // folder the walk listed) has as its path the first pathLength bytes of this.
    std::string path_;
    size_t baseLevel_ = 0; // the levels above the start node
};

} // namespace quarrow
