#include "search/ResultTree.h"

#include "platform/DirectoryListing.h"
#include "resources/Formatting.h"
#include "resources/TextCompare.h"
#include "search/ResultTreeChildren.h"
#include "search/ResultTreeSnapshot.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <thread>
#include <unordered_set>

namespace quarrow {

// What few container items keep: the path when it is not its parent's path, the comment and
// network resource of network containers, the rights of a share, and the indexes of a
// container with many children.
struct ResultTree::Extras {
    std::string path;
    std::string comment;
    const NetResourceCopy* netResource = nullptr;
    uint32_t shareAccess = 0;
    ChildIndex subcontainers; // once it holds more than IndexThreshold sub-containers
    // Its files by name, made once a later run adds files here, so that a file already listed
    // (an overlapping start, a second search into the same tree) is not added again.
    ChildIndex listedFiles;
};

// A container item: what the views show and sort by, the sum of the files below it and its
// children in tree order. The fields are ordered so that nothing pads them.
struct ResultTree::Container {
    uint64_t size = 0;
    double modified = 0.0;
    ChildList children;
    std::unique_ptr<Extras> extras; // none for most folders
    uint32_t name = 0;              // its record in names_
    uint32_t parent = 0;
    uint32_t row = 0; // position among the parent's children
    uint32_t flags = 0;
    uint32_t attributes = 0;
    uint32_t createdRun = 0; // the run that added it
    NodeKind kind = NodeKind::Desktop;
    uint8_t modifiedStatus = 0; // a NodeTimeStatus
    bool hasSize = false;
};

namespace {

// Sub-containers past this many are found through an index instead of a scan.
constexpr size_t IndexThreshold = 8;

// Ids reach up to the bit that marks files.
constexpr size_t MaxItems = ResultItemId::FileBit - 1;

// FNV-1a over the kind and the name with A to Z folded: nodes that SameNode may find equal
// hash alike, whether or not their names compare with case.
uint32_t SiblingHash(NodeKind kind, std::string_view name) {
    uint32_t hash = (2166136261u ^ static_cast<uint32_t>(kind)) * 16777619u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 16777619u;
    return hash;
}

// FNV-1a over a file's name as it is: the names a folder lists compare with case.
uint32_t FileNameHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

std::string ShareAccessLetters(uint32_t access) {
    if ((access & 0x7F) == 0x7F)
        return "ALL";
    std::string letters;
    const char* names = "RWCXDAP";
    for (int bit = 0; bit < 7; ++bit)
        if ((access & (1u << bit)) != 0)
            letters += names[bit];
    return letters;
}

std::string TypeText(NodeKind kind, uint32_t attributes, uint32_t shareAccess) {
    const std::string name = FactsOf(kind).typeName;
    if (name.empty())
        return {};
    if (kind == NodeKind::Share)
        return " " + name + " (" + ShareAccessLetters(shareAccess) + ")";
    if (kind == NodeKind::File && (attributes & AttrReadOnly) != 0)
        return " " + name + " (R)";
    return " " + name;
}

} // namespace

ResultTree::ResultTree() {
    // A large tree holds tens of thousands of containers: every byte of one counts.
    static_assert(sizeof(Container) <= 64, "a container item takes one cache line at most");
    containers_.emplace_back();
}

ResultTree::~ResultTree() = default;

bool ResultTree::Empty() const {
    std::lock_guard guard(lock_);
    return containers_[0].children.empty();
}

void ResultTree::NoteChild(uint32_t parent, bool expandOnFound) {
    if (expandOnFound && parent != 0 && trackChanges_)
        changes_.expanded.push_back(ResultItemId{parent});
}

ResultTree::Extras& ResultTree::ExtrasOf(Container& container) {
    if (!container.extras)
        container.extras = std::make_unique<Extras>();
    return *container.extras;
}

bool ResultTree::IsSameNode(uint32_t container, const ResourceNode& node) const {
    const Container& item = containers_[container];
    // Names that differ even ignoring case never make the same node: most siblings end here,
    // before the item's path is put together.
    if (item.kind != node.kind || !EqualsNoCase(names_.Name(item.name), node.name))
        return false;
    const bool itemDerived = !(item.extras && !item.extras->path.empty());
    if (node.path.empty() && itemDerived) {
        // Siblings whose paths both follow from their container's: the same when the names
        // are, and when they differ in case alone only where names ignore case (the network).
        // No path is put together for most, so a deep chain costs no time per level above it.
        return names_.Name(item.name) == node.name ||
               PathLocked(ResultItemId{container}).starts_with("//");
    }
    ResourceNode existing;
    existing.kind = item.kind;
    existing.name = names_.Name(item.name);
    existing.path = PathLocked(ResultItemId{container});
    if (!node.path.empty())
        return SameNode(existing, node);
    ResourceNode probe;
    probe.kind = node.kind;
    probe.name = node.name;
    probe.path = PathLocked(ResultItemId{item.parent}) + node.name + "/";
    return SameNode(existing, probe);
}

uint32_t ResultTree::FindContainer(uint32_t parent, const ResourceNode& node, uint32_t hash,
                                   size_t& siblings) const {
    const Container& owner = containers_[parent];
    siblings = 0;
    if (owner.extras && owner.extras->subcontainers.Made())
        return owner.extras->subcontainers
            .Find(hash, [&](ResultItemId id) { return IsSameNode(id.Index(), node); })
            .Index();
    for (const ResultItemId child : owner.children) {
        if (child.IsFile())
            continue;
        if (IsSameNode(child.Index(), node))
            return child.Index();
        ++siblings;
    }
    return 0;
}

uint32_t ResultTree::FindOrAddContainer(uint32_t parent, const ResourceNode& node,
                                        bool expandOnFound) {
    Container& owner = containers_[parent];
    const uint32_t hash = SiblingHash(node.kind, node.name);
    const bool indexed = owner.extras && owner.extras->subcontainers.Made();
    size_t siblings = 0;
    if (const uint32_t found = FindContainer(parent, node, hash, siblings); found != 0)
        return found;

    uint32_t name = 0;
    if (containers_.size() >= MaxItems || !names_.Add(node.name, name))
        return 0;
    const auto index = static_cast<uint32_t>(containers_.size());
    Container& item = containers_.emplace_back();
    item.createdRun = applyingFolder_ ? OutsideRuns : run_;
    item.name = name;
    item.parent = parent;
    item.row = static_cast<uint32_t>(owner.children.size());
    item.kind = node.kind;
    item.flags = node.flags;
    item.attributes = node.attributes;
    item.modified = node.modified.date;
    item.modifiedStatus = static_cast<uint8_t>(node.modified.status);
    // A folder's path follows from its parent's (a chain's folder that keeps no path says so
    // at once); anything else keeps its own.
    const bool derivedPath =
        parent != 0 && containers_[parent].kind != NodeKind::Desktop &&
        (node.path.empty() || node.path == PathLocked(ResultItemId{parent}) + node.name + "/");
    if (!derivedPath || !node.comment.empty() || node.netResource != nullptr ||
        node.shareAccess != 0) {
        Extras& extras = ExtrasOf(item);
        extras.path = derivedPath ? std::string() : node.path;
        extras.comment = node.comment;
        extras.netResource = node.netResource;
        extras.shareAccess = node.shareAccess;
    }

    owner.children.push_back(ResultItemId{index});
    if (indexed) {
        owner.extras->subcontainers.Insert(hash, ResultItemId{index});
    } else if (siblings + 1 > IndexThreshold) {
        // Past a few sub-containers, a scan that compares names costs more than a lookup.
        ChildIndex& subcontainers = ExtrasOf(owner).subcontainers;
        subcontainers.Reserve(siblings + 1);
        for (const ResultItemId child : owner.children)
            if (!child.IsFile()) {
                const Container& sibling = containers_[child.Index()];
                subcontainers.Insert(SiblingHash(sibling.kind, names_.Name(sibling.name)), child);
            }
    }
    if (trackChanges_)
        changes_.added.push_back(ResultItemId{index});
    NoteChild(parent, expandOnFound);
    return index;
}

void ResultTree::AddToSums(uint32_t container, uint64_t size) {
    for (uint32_t at = container; at != 0; at = containers_[at].parent) {
        Container& item = containers_[at];
        item.size += size;
        item.hasSize = true;
        if (trackChanges_)
            changes_.resized.push_back(ResultItemId{at});
    }
    // The invisible root sums everything: the whole a top-level item is a share of.
    containers_[0].size += size;
}

void ResultTree::AddFile(uint32_t parent, const ResourceNode& node, bool expandOnFound) {
    // One walk lists a folder once, so only a folder that held items before this run can
    // already hold the file: the check costs nothing for the folders a run adds.
    Container& folder = containers_[parent];
    const bool check = (folder.extras && folder.extras->listedFiles.Made()) ||
                       (folder.createdRun != run_ && !folder.children.empty());
    const uint32_t hash = check ? FileNameHash(node.name) : 0;
    if (check) {
        ChildIndex& listed = ExtrasOf(folder).listedFiles;
        if (!listed.Made()) {
            listed.Reserve(folder.children.size());
            for (const ResultItemId child : folder.children)
                if (child.IsFile())
                    listed.Insert(FileNameHash(NameLocked(child)), child);
        }
        const ResultItemId found =
            listed.Find(hash, [&](ResultItemId id) { return NameLocked(id) == node.name; });
        if (found != Root)
            return;
    }
    if (files_.size() >= MaxItems ||
        !files_.Add(FileFields{node.name, parent, node.attributes, node.modified, node.size}))
        return;
    const ResultItemId id{static_cast<uint32_t>(files_.size() - 1) | ResultItemId::FileBit};
    folder.children.push_back(id);
    if (check)
        folder.extras->listedFiles.Insert(hash, id);
    if (trackChanges_)
        changes_.added.push_back(id);
    NoteChild(parent, expandOnFound);
    if (!deferSums_) {
        AddToSums(parent, node.size);
        return;
    }
    if (deferredAny_ && deferredFolder_ != parent)
        FlushDeferredSums();
    deferredFolder_ = parent;
    deferredSize_ += node.size;
    deferredAny_ = true;
}

void ResultTree::FlushDeferredSums() {
    if (deferredAny_)
        AddToSums(deferredFolder_, deferredSize_);
    deferredSize_ = 0;
    deferredAny_ = false;
}

void ResultTree::AddSearchResult(const ResultPathList& list, bool expandOnFound) {
    std::lock_guard guard(lock_);
    const size_t before = containers_.size() + files_.size();
    AddSearchResultLocked(list, expandOnFound);
    if (containers_.size() + files_.size() != before)
        revision_.fetch_add(1, std::memory_order_release);
}

void ResultTree::AddSearchResults(const std::vector<ResultPathList>& lists, bool expandOnFound) {
    std::lock_guard guard(lock_);
    const size_t before = containers_.size() + files_.size();
    deferSums_ = true;
    for (const ResultPathList& list : lists)
        AddSearchResultLocked(list, expandOnFound);
    FlushDeferredSums();
    deferSums_ = false;
    if (containers_.size() + files_.size() != before)
        revision_.fetch_add(1, std::memory_order_release);
}

void ResultTree::AddSearchResultLocked(const ResultPathList& list, bool expandOnFound) {
    if (list.Empty() || !list.First()->above)
        return;
    const std::shared_ptr<const ChainLink>& reported = list.First();
    const std::shared_ptr<const ChainLink>& above = reported->above;

    uint32_t parent = 0;
    if (above == lastParentLink_) {
        parent = lastParent_;
    } else {
        // A walk reports a folder's files together, so the last folder is most likely
        // complete: its list of children gives back the room it grew into.
        containers_[lastParent_].children.ShrinkToFit();
        // A walk reports folder after folder of one branch: the levels shared with the last
        // chain are taken as they were, and only the links below them are gathered (bottom
        // first), so that a report costs the levels it adds, not the depth of its chain. A
        // link's level is its index in lastChain_ plus one (the Desktop, never shown, is 0).
        std::vector<const ChainLink*> chain;
        const ChainLink* link = above.get();
        for (; link != nullptr && link->above; link = link->above.get()) {
            if (link->level <= lastChain_.size() && lastChain_[link->level - 1].first == link)
                break;
            chain.push_back(link);
        }
        std::reverse(chain.begin(), chain.end());
        size_t level = link != nullptr && link->above ? link->level : 0; // levels shared
        if (level > 0)
            parent = lastChain_[level - 1].second;
        lastChain_.resize(level);
        for (const ChainLink* added : chain) {
            parent = FindOrAddContainer(parent, added->node, expandOnFound);
            if (parent == 0) {
                // The tree is full. The links kept so far may outlive no chain that holds them.
                lastChain_.clear();
                lastParentLink_.reset();
                lastParent_ = 0;
                return;
            }
            lastChain_.emplace_back(added, parent);
        }
        lastParentLink_ = above;
        lastParent_ = parent;
    }
    if (reported->node.kind == NodeKind::File)
        AddFile(parent, reported->node, expandOnFound);
    else
        FindOrAddContainer(parent, reported->node, expandOnFound);
}

void ResultTree::BeginRun() {
    std::lock_guard guard(lock_);
    ++run_;
}

void ResultTree::ClearResults() {
    std::lock_guard guard(lock_);
    containers_.clear();
    containers_.emplace_back();
    files_.Clear();
    names_.Clear();
    removedContainers_.clear();
    removedFiles_.clear();
    removedItems_ = 0;
    changedFiles_.clear();
    lastParentLink_.reset();
    lastParent_ = 0;
    lastChain_.clear();
    const uint64_t generation = changes_.generation + 1;
    changes_ = ResultTreeChanges{};
    changes_.generation = generation;
    revision_.fetch_add(1, std::memory_order_release);
}

size_t ResultTree::ChildCount(ResultItemId parent) const {
    std::lock_guard guard(lock_);
    if (parent.IsFile() || !ValidLocked(parent))
        return 0;
    return containers_[parent.Index()].children.size();
}

bool ResultTree::RemovedLocked(ResultItemId item) const {
    const std::vector<bool>& removed = item.IsFile() ? removedFiles_ : removedContainers_;
    return item.Index() < removed.size() && removed[item.Index()];
}

bool ResultTree::ValidLocked(ResultItemId item) const {
    const bool held =
        item.IsFile() ? item.Index() < files_.size() : item.Index() < containers_.size();
    return held && !RemovedLocked(item);
}

ResultItemId ResultTree::Child(ResultItemId parent, size_t row) const {
    std::lock_guard guard(lock_);
    if (parent.IsFile() || !ValidLocked(parent) ||
        row >= containers_[parent.Index()].children.size())
        return Root;
    return containers_[parent.Index()].children[row];
}

ResultItemId ResultTree::Parent(ResultItemId item) const {
    std::lock_guard guard(lock_);
    if (!ValidLocked(item))
        return Root;
    return ResultItemId{ParentLocked(item)};
}

size_t ResultTree::RowOf(ResultItemId item) const {
    std::lock_guard guard(lock_);
    if (!ValidLocked(item) || item == Root)
        return 0;
    if (!item.IsFile())
        return containers_[item.Index()].row;
    const ChildList& siblings = containers_[ParentLocked(item)].children;
    return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), item) -
                               siblings.begin());
}

FileFields ResultTree::FileLocked(uint32_t file) const {
    FileFields fields = files_.Get(file);
    if (!changedFiles_.empty())
        if (const auto changed = changedFiles_.find(file); changed != changedFiles_.end()) {
            fields.attributes = changed->second.attributes;
            fields.modified = changed->second.modified;
            fields.size = changed->second.size;
        }
    return fields;
}

uint32_t ResultTree::ParentLocked(ResultItemId item) const {
    return item.IsFile() ? FileLocked(item.Index()).parent : containers_[item.Index()].parent;
}

std::string_view ResultTree::NameLocked(ResultItemId item) const {
    return item.IsFile() ? files_.Name(item.Index()) : names_.Name(containers_[item.Index()].name);
}

std::string ResultTree::PathLocked(ResultItemId item) const {
    // Up to the nearest container that keeps its own path, then the names back down.
    std::vector<std::string_view> names;
    uint32_t at = 0;
    if (item.IsFile()) {
        const FileFields file = FileLocked(item.Index());
        names.push_back(file.name);
        at = file.parent;
    } else {
        at = item.Index();
    }
    std::string path;
    for (; at != 0; at = containers_[at].parent) {
        const Container& container = containers_[at];
        if (container.extras && !container.extras->path.empty()) {
            path = container.extras->path;
            break;
        }
        names.push_back(names_.Name(container.name));
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path += *it;
        if (!(item.IsFile() && it + 1 == names.rend()))
            path += '/';
    }
    return path;
}

ResourceNode ResultTree::NodeLocked(ResultItemId item, bool withPath) const {
    ResourceNode node;
    node.name = NameLocked(item);
    if (withPath) {
        node.path = PathLocked(item);
    } else if (!item.IsFile()) {
        const Container& container = containers_[item.Index()];
        if (container.extras)
            node.path = container.extras->path; // empty where it follows from the parent's
    }
    if (item.IsFile()) {
        const FileFields file = FileLocked(item.Index());
        node.kind = NodeKind::File;
        node.flags = FileFlags;
        node.extension = ExtensionOf(node.name);
        node.size = file.size;
        node.attributes = file.attributes;
        node.modified = file.modified;
    } else {
        const Container& container = containers_[item.Index()];
        node.kind = container.kind;
        node.flags = container.flags;
        node.size = container.size;
        node.attributes = container.attributes;
        node.modified =
            NodeTime{container.modified, static_cast<NodeTimeStatus>(container.modifiedStatus)};
        if (container.extras) {
            node.comment = container.extras->comment;
            node.netResource = container.extras->netResource;
            node.shareAccess = container.extras->shareAccess;
        }
    }
    node.created.status = NodeTimeStatus::Null;
    node.accessed.status = NodeTimeStatus::Null;
    return node;
}

ResultItemData ResultTree::DataLocked(ResultItemId item, bool withPath) const {
    ResultItemData data;
    data.id = item;
    data.name = NameLocked(item);
    if (withPath)
        data.path = PathLocked(item);
    if (item.IsFile()) {
        const FileFields file = FileLocked(item.Index());
        data.parentSize = containers_[file.parent].size;
        data.kind = NodeKind::File;
        data.size = file.size;
        data.hasSize = true;
        data.typeText = TypeText(NodeKind::File, file.attributes, 0);
    } else {
        const Container& container = containers_[item.Index()];
        data.parentSize = containers_[container.parent].size;
        data.kind = container.kind;
        data.size = container.size;
        data.hasSize = container.hasSize;
        data.typeText = TypeText(container.kind, container.attributes,
                                 container.extras ? container.extras->shareAccess : 0);
        data.childCount = container.children.size();
    }
    if (data.hasSize)
        data.sizeText = FormatSize(data.size);
    return data;
}

ResultItemData ResultTree::Data(ResultItemId item) const {
    std::lock_guard guard(lock_);
    if (!ValidLocked(item) || item == Root)
        return ResultItemData{};
    return DataLocked(item, true);
}

ResultItemData ResultTree::ShownData(ResultItemId item) const {
    std::lock_guard guard(lock_);
    if (!ValidLocked(item) || item == Root)
        return ResultItemData{};
    return DataLocked(item, false);
}

std::string ResultTree::Name(ResultItemId item) const {
    std::lock_guard guard(lock_);
    if (!ValidLocked(item) || item == Root)
        return {};
    return std::string(NameLocked(item));
}

ResultPathList ResultTree::PathList(ResultItemId item) const {
    std::lock_guard guard(lock_);
    if (!ValidLocked(item) || item == Root)
        return {};
    std::vector<ResultItemId> items{item};
    for (uint32_t at = ParentLocked(item); at != 0; at = containers_[at].parent)
        items.push_back(ResultItemId{at});
    std::shared_ptr<const ChainLink> link =
        ResultPathList::Link(*std::unique_ptr<ResourceNode>(NewNode(NodeKind::Desktop, 0, "Desktop",
                                                                    "Desktop", "Desktop", nullptr)),
                             nullptr);
    // The levels above the item keep only the paths that do not follow from their parents'
    // (see ChainLink), so that a deep item's chain takes memory linear in its depth.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        link = ResultPathList::Link(NodeLocked(*it, it + 1 == items.rend()), link);
    return ResultPathList(link);
}

namespace {

// What the children of a container are sorted by, read once for each child.
struct SortKey {
    ResultItemId id;
    std::string_view name;
    int64_t size = 0;
    double modified = 0.0;
};

// Negative when a comes first: by name ignoring case; by size, then the name; by modification
// time, then the name with case. Any other column keeps the order.
int CompareKeys(const SortKey& a, const SortKey& b, int column) {
    switch (column) {
    case 0:
        return CompareNoCase(a.name, b.name);
    case 1:
        if (a.size != b.size)
            return a.size < b.size ? -1 : 1;
        return CompareNoCase(a.name, b.name);
    case 2:
        if (a.modified != b.modified)
            return a.modified < b.modified ? -1 : 1;
        return CompareWithCase(a.name, b.name);
    default:
        return 0;
    }
}

} // namespace

size_t ResultTree::ItemCount() const {
    std::lock_guard guard(lock_);
    return containers_.size() - 1 + files_.size() - removedItems_;
}

void ResultTree::Sort(int column, bool ascending) {
    // One container at a time under the lock: a reader (a window painting its rows while the
    // sort runs on another thread) waits for one container's sort at most, never the whole.
    std::vector<SortKey> keys;
    uint64_t generation = 0;
    {
        std::lock_guard guard(lock_);
        generation = changes_.generation;
    }
    for (size_t index = 0;; ++index) {
        std::lock_guard guard(lock_);
        // Emptied meanwhile: what is left to sort is gone.
        if (changes_.generation != generation || index >= containers_.size())
            break;
        Container& container = containers_[index];
        if (container.children.size() < 2)
            continue;
        // A file's fields come out of its record: once, not at every comparison.
        keys.clear();
        for (const ResultItemId child : container.children) {
            SortKey& key = keys.emplace_back();
            key.id = child;
            if (child.IsFile()) {
                const FileFields file = FileLocked(child.Index());
                key.name = file.name;
                key.size = static_cast<int64_t>(file.size);
                key.modified = file.modified.date;
            } else {
                const Container& sub = containers_[child.Index()];
                key.name = names_.Name(sub.name);
                key.size = static_cast<int64_t>(sub.size);
                key.modified = sub.modified;
            }
        }
        std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
            const int result = CompareKeys(a, b, column);
            return ascending ? result < 0 : result > 0;
        });
        for (size_t row = 0; row < keys.size(); ++row) {
            container.children[row] = keys[row].id;
            if (!keys[row].id.IsFile())
                containers_[keys[row].id.Index()].row = static_cast<uint32_t>(row);
        }
    }
}

void ResultTree::Visit(const std::function<void(const ResultItemData&, int)>& visitor,
                       int maxDepth) const {
    std::lock_guard guard(lock_);
    // An explicit stack keeps any depth safe: (container, next row) pairs.
    std::vector<std::pair<uint32_t, size_t>> stack{{0, 0}};
    while (!stack.empty()) {
        auto& [container, row] = stack.back();
        const auto& children = containers_[container].children;
        if (row >= children.size()) {
            stack.pop_back();
            continue;
        }
        const ResultItemId child = children[row++];
        const int depth = static_cast<int>(stack.size()) - 1;
        visitor(DataLocked(child, false), depth);
        if (!child.IsFile() && (maxDepth < 0 || depth < maxDepth))
            stack.emplace_back(child.Index(), 0);
    }
}

bool ResultTree::WriteResults(std::FILE* file) const {
    std::lock_guard guard(lock_);
    std::vector<std::pair<uint32_t, size_t>> stack{{0, 0}};
    while (!stack.empty()) {
        auto& [container, row] = stack.back();
        const auto& children = containers_[container].children;
        if (row >= children.size()) {
            stack.pop_back();
            continue;
        }
        const ResultItemId child = children[row++];
        if (!child.IsFile()) {
            stack.emplace_back(child.Index(), 0);
            continue;
        }
        const std::string path = PathLocked(child);
        if (std::fwrite(path.data(), 1, path.size(), file) != path.size() ||
            std::fwrite("\r\n", 1, 2, file) != 2)
            return false;
    }
    return true;
}

namespace {

// FNV-1a over the file's extension as the Type column has it, so that "a.TXT" and "b.txt" are
// one type; 0 for a name without an extension.
uint32_t TypeKeyOf(std::string_view name) {
    const std::string extension = ExtensionOf(name);
    if (extension.empty())
        return 0;
    uint32_t hash = 2166136261u;
    for (const char c : extension)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash != 0 ? hash : 1;
}

} // namespace

ResultTreeSnapshot ResultTree::TakeSnapshot() const {
    // Slices of this many nodes, the lock given up between them, so that the windows and the
    // workers never wait long for it while a large tree is copied.
    constexpr size_t SliceNodes = 16384;
    constexpr std::chrono::microseconds SlicePause{50};
    std::unique_lock guard(lock_);
    for (;;) {
        ResultTreeSnapshot snapshot;
        snapshot.generation = changes_.generation;
        snapshot.revision = revision_.load(std::memory_order_relaxed);
        // Items added while the lock is given up are left out: only these are copied.
        const size_t containerCount = containers_.size();
        const size_t fileCount = files_.size();
        snapshot.containerNodes.assign(containerCount, ResultTreeSnapshot::NoNode);
        snapshot.fileNodes.assign(fileCount, ResultTreeSnapshot::NoNode);
        std::vector<SnapshotNode>& nodes = snapshot.nodes;
        nodes.reserve(containerCount + fileCount);
        nodes.emplace_back();
        snapshot.containerNodes[0] = 0;
        bool emptied = false;
        size_t sliceEnd = SliceNodes;
        // Breadth first: a node's children are appended together when the node's turn comes,
        // so they are contiguous; the loop ends when it has reached the last node appended.
        for (uint32_t at = 0; at < nodes.size(); ++at) {
            if (nodes[at].IsFile())
                continue;
            if (nodes.size() >= sliceEnd) {
                // Between two containers: no list of children is being read. Containers and
                // files stay where they are while the tree grows; only emptying moves them.
                // A mutex is not fair: unlocked and locked again at once, it would stay ours
                // while a waiter wakes. The short pause lets a waiting thread take it first.
                guard.unlock();
                std::this_thread::sleep_for(SlicePause);
                guard.lock();
                sliceEnd = nodes.size() + SliceNodes;
                if (changes_.generation != snapshot.generation) {
                    emptied = true;
                    break;
                }
            }
            const ChildList& children = containers_[nodes[at].id.Index()].children;
            nodes[at].firstChild = static_cast<uint32_t>(nodes.size());
            for (const ResultItemId child : children) {
                SnapshotNode node;
                node.id = child;
                node.parent = at;
                if (child.IsFile()) {
                    if (child.Index() >= fileCount)
                        continue;
                    const FileFields file = FileLocked(child.Index());
                    node.size = file.size;
                    node.typeKey = TypeKeyOf(file.name);
                    snapshot.fileNodes[child.Index()] = static_cast<uint32_t>(nodes.size());
                } else {
                    if (child.Index() >= containerCount)
                        continue;
                    snapshot.containerNodes[child.Index()] = static_cast<uint32_t>(nodes.size());
                }
                nodes.push_back(node);
            }
            nodes[at].childCount = static_cast<uint32_t>(nodes.size()) - nodes[at].firstChild;
        }
        if (!emptied) {
            guard.unlock();
            // Sums of what the copy holds (the tree's may count files added meanwhile):
            // children come after their parents, so going backwards sums every level.
            for (uint32_t at = static_cast<uint32_t>(nodes.size()); at-- > 0;) {
                if (nodes[at].IsFile())
                    continue;
                uint64_t sum = 0;
                for (uint32_t child = nodes[at].firstChild;
                     child < nodes[at].firstChild + nodes[at].childCount; ++child)
                    sum += nodes[child].size;
                nodes[at].size = sum;
            }
            return snapshot;
        }
        // Emptied meanwhile: the ids copied are void. The new tree is copied instead.
    }
}

ResultTree::Stamp ResultTree::CurrentStamp() const {
    std::lock_guard guard(lock_);
    return Stamp{changes_.generation, run_};
}

uint32_t ResultTree::FindChain(const ResultPathList& chain) const {
    if (chain.Empty())
        return 0;
    std::vector<const ChainLink*> links; // below the Desktop, bottom first
    for (const ChainLink* link = chain.First().get(); link != nullptr && link->above;
         link = link->above.get())
        links.push_back(link);
    uint32_t at = 0;
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        size_t siblings = 0;
        at = FindContainer(at, (*it)->node, SiblingHash((*it)->node.kind, (*it)->node.name),
                           siblings);
        if (at == 0)
            return 0;
    }
    return at;
}

void ResultTree::SubtractFromSums(uint32_t container, uint64_t size) {
    for (uint32_t at = container; at != 0; at = containers_[at].parent) {
        containers_[at].size -= size;
        if (trackChanges_)
            changes_.resized.push_back(ResultItemId{at});
    }
    containers_[0].size -= size;
}

void ResultTree::MarkRemoved(ResultItemId item) {
    std::vector<bool>& removed = item.IsFile() ? removedFiles_ : removedContainers_;
    if (removed.size() <= item.Index())
        removed.resize(item.IsFile() ? files_.size() : containers_.size());
    removed[item.Index()] = true;
    ++removedItems_;
    if (item.IsFile())
        changedFiles_.erase(item.Index());
}

void ResultTree::RemoveItem(ResultItemId item) {
    const uint32_t parent = ParentLocked(item);
    Container& owner = containers_[parent];
    const std::string_view name = NameLocked(item);
    if (item.IsFile()) {
        SubtractFromSums(parent, FileLocked(item.Index()).size);
        if (owner.extras)
            owner.extras->listedFiles.Remove(FileNameHash(name), item);
    } else {
        const Container& gone = containers_[item.Index()];
        SubtractFromSums(parent, gone.size);
        if (owner.extras)
            owner.extras->subcontainers.Remove(SiblingHash(gone.kind, name), item);
    }
    owner.children.EraseIf([&](ResultItemId child) { return child == item; });
    for (uint32_t row = 0; row < owner.children.size(); ++row)
        if (!owner.children[row].IsFile())
            containers_[owner.children[row].Index()].row = row;
    // Everything below goes with it: its lists are given back, its records stay unused.
    std::vector<ResultItemId> pending{item};
    while (!pending.empty()) {
        const ResultItemId at = pending.back();
        pending.pop_back();
        MarkRemoved(at);
        if (at.IsFile())
            continue;
        Container& container = containers_[at.Index()];
        pending.insert(pending.end(), container.children.begin(), container.children.end());
        container.children.Clear();
        container.extras.reset();
    }
    if (trackChanges_)
        changes_.removed.push_back(item);
    // The chain kept for the next report may lead through what went.
    lastChain_.clear();
    lastParentLink_.reset();
    lastParent_ = 0;
}

void ResultTree::RemoveIfEmpty(uint32_t container) {
    while (container != 0 && containers_[container].children.empty()) {
        const uint32_t parent = containers_[container].parent;
        RemoveItem(ResultItemId{container});
        container = parent;
    }
}

ResultTree::Applied ResultTree::ApplyFolder(const FolderState& state, Stamp stamp) {
    std::lock_guard guard(lock_);
    if (Stamp{changes_.generation, run_} != stamp)
        return Applied::Outdated;
    const uint32_t folder = FindChain(state.folder);
    const size_t removedBefore = removedItems_;
    const size_t addedBefore = containers_.size() + files_.size();
    bool updated = false;
    if (state.gone) {
        if (folder != 0) {
            const uint32_t parent = containers_[folder].parent;
            RemoveItem(ResultItemId{folder});
            RemoveIfEmpty(parent);
        }
    } else if (folder == 0) {
        // Not shown: nothing of it was reported before, so what it holds now is simply new.
        applyingFolder_ = true;
        for (const ResourceNode& file : state.files)
            AddSearchResultLocked(ResultPathList(ResultPathList::Link(file, state.folder.First())),
                                  false);
        applyingFolder_ = false;
    } else {
        containers_[folder].createdRun = OutsideRuns;
        std::unordered_map<std::string_view, const ResourceNode*> wanted;
        for (const ResourceNode& file : state.files)
            wanted.emplace(file.name, &file);
        std::unordered_set<std::string_view> folders(state.folders.begin(), state.folders.end());
        std::vector<ResultItemId> gone;
        for (const ResultItemId child : containers_[folder].children) {
            const std::string_view name = NameLocked(child);
            if (!child.IsFile()) {
                if (containers_[child.Index()].kind == NodeKind::Directory &&
                    !folders.contains(name))
                    gone.push_back(child);
                continue;
            }
            const auto found = wanted.find(name);
            if (found == wanted.end()) {
                gone.push_back(child);
                continue;
            }
            const ResourceNode& now = *found->second;
            wanted.erase(found);
            const FileFields before = FileLocked(child.Index());
            if (before.size == now.size && before.attributes == now.attributes &&
                before.modified.status == now.modified.status &&
                std::bit_cast<uint64_t>(before.modified.date) ==
                    std::bit_cast<uint64_t>(now.modified.date))
                continue;
            changedFiles_[child.Index()] = ChangedFile{now.attributes, now.modified, now.size};
            SubtractFromSums(folder, before.size);
            AddToSums(folder, now.size);
            if (trackChanges_)
                changes_.resized.push_back(child);
            updated = true;
        }
        for (const ResultItemId item : gone)
            RemoveItem(item);
        // In the order the listing gave them, as a run adds them.
        for (const ResourceNode& file : state.files)
            if (wanted.contains(file.name))
                AddFile(folder, file, false);
        RemoveIfEmpty(folder);
    }
    updated = updated || removedItems_ != removedBefore ||
              containers_.size() + files_.size() != addedBefore;
    if (!updated)
        return Applied::Unchanged;
    revision_.fetch_add(1, std::memory_order_release);
    return Applied::Changed;
}

void ResultTree::TrackChanges(bool on) {
    std::lock_guard guard(lock_);
    trackChanges_ = on;
}

ResultTreeChanges ResultTree::TakeChanges() {
    std::lock_guard guard(lock_);
    ResultTreeChanges taken = std::move(changes_);
    changes_ = ResultTreeChanges{};
    changes_.generation = taken.generation;
    // A container's sum may have changed many times: report it once.
    std::sort(taken.resized.begin(), taken.resized.end(),
              [](ResultItemId a, ResultItemId b) { return a.value < b.value; });
    taken.resized.erase(std::unique(taken.resized.begin(), taken.resized.end()),
                        taken.resized.end());
    return taken;
}

} // namespace quarrow
