#include "search/ResultTree.h"

#include "resources/Formatting.h"
#include "resources/TextCompare.h"

#include <algorithm>
#include <cerrno>

namespace quarrow {

// A container item: the node copy it stands for, the sum of the files below it, its children
// in tree order and, once it has many sub-containers, an index of them by SameNode's key.
struct ResultTree::Container {
    std::shared_ptr<const ChainLink> link; // null for the root
    uint64_t size = 0;
    bool hasSize = false;
    uint32_t parent = 0;
    uint32_t row = 0; // position among the parent's children
    std::vector<ResultItemId> children;
    std::vector<uint32_t> subcontainers; // the container children, for lookups
    std::unique_ptr<std::unordered_map<std::string, uint32_t>> index;
};

// A file item: what the views show and sort by; the name lives in names_.
struct ResultTree::File {
    uint64_t size = 0;
    double modified = 0.0;
    uint32_t parent = 0;
    uint32_t attributes = 0;
    uint64_t nameOffset = 0;
    uint32_t nameLength = 0;
    NodeTimeStatus modifiedStatus = NodeTimeStatus::Valid;
};

namespace {

// Sub-containers past this many are found through an index instead of a scan.
constexpr size_t IndexThreshold = 8;

std::string SameNodeKey(const ResourceNode& node) {
    std::string key;
    key.reserve(node.name.size() + node.path.size() + 8);
    key += std::to_string(static_cast<int>(node.kind));
    key += '\0';
    for (char c : node.name)
        key += AsciiLower(c);
    key += '\0';
    for (char c : node.path)
        key += AsciiLower(c);
    return key;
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
    switch (kind) {
    case NodeKind::WorkArea:
        return " WorkArea";
    case NodeKind::Drive:
        return " Drive";
    case NodeKind::NetNeighborhood:
        return " NetNeighborhood";
    case NodeKind::Network:
        return " Network";
    case NodeKind::NetProtocol:
        return " NetProtocol";
    case NodeKind::NetDirectory:
        return " NetDirectory";
    case NodeKind::NetShare:
        return " NetShare";
    case NodeKind::Domain:
        return " Domain";
    case NodeKind::Server:
        return " Server";
    case NodeKind::Share:
        return " Share (" + ShareAccessLetters(shareAccess) + ")";
    case NodeKind::Directory:
        return " Directory";
    case NodeKind::SelectedDirectory:
        return " SelectedDirectory";
    case NodeKind::File:
        return (attributes & 0x01) != 0 ? " File (R)" : " File";
    case NodeKind::Desktop:
        break;
    }
    return {};
}

} // namespace

ResultTree::ResultTree() {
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

uint32_t ResultTree::FindOrAddContainer(uint32_t parent,
                                        const std::shared_ptr<const ChainLink>& link,
                                        bool expandOnFound) {
    const ResourceNode& node = link->node;
    Container& owner = containers_[parent];
    if (owner.index) {
        const auto found = owner.index->find(SameNodeKey(node));
        if (found != owner.index->end())
            return found->second;
    } else {
        for (const uint32_t child : owner.subcontainers)
            if (SameNode(containers_[child].link->node, node))
                return child;
    }

    const auto index = static_cast<uint32_t>(containers_.size());
    const auto row = static_cast<uint32_t>(owner.children.size());
    Container item;
    item.link = link;
    item.parent = parent;
    item.row = row;
    containers_.push_back(std::move(item)); // invalidates owner

    Container& container = containers_[parent];
    container.children.push_back(ResultItemId{index});
    container.subcontainers.push_back(index);
    if (container.index) {
        container.index->emplace(SameNodeKey(node), index);
    } else if (container.subcontainers.size() > IndexThreshold) {
        container.index = std::make_unique<std::unordered_map<std::string, uint32_t>>();
        for (const uint32_t child : container.subcontainers)
            container.index->emplace(SameNodeKey(containers_[child].link->node), child);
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
        if (trackChanges_)
            changes_.resized.push_back(ResultItemId{at});
        item.hasSize = true;
    }
}

void ResultTree::AddFile(uint32_t parent, const ResourceNode& node, bool expandOnFound) {
    File file;
    file.size = node.size;
    file.modified = node.modified.date;
    file.modifiedStatus = node.modified.status;
    file.parent = parent;
    file.attributes = node.attributes;
    file.nameOffset = names_.size();
    file.nameLength = static_cast<uint32_t>(node.name.size());
    names_ += node.name;
    const ResultItemId id{static_cast<uint32_t>(files_.size()) | ResultItemId::FileBit};
    files_.push_back(file);
    containers_[parent].children.push_back(id);
    if (trackChanges_)
        changes_.added.push_back(id);
    NoteChild(parent, expandOnFound);
    AddToSums(parent, node.size);
}

void ResultTree::AddSearchResult(const ResultPathList& list, bool expandOnFound) {
    if (list.Empty())
        return;
    // The elements from the reported node up; the last (the Desktop) is never shown.
    std::vector<const std::shared_ptr<const ChainLink>*> chain;
    for (const std::shared_ptr<const ChainLink>* link = &list.First(); *link;
         link = &(*link)->above)
        chain.push_back(link);
    if (chain.size() < 2)
        return;

    std::lock_guard guard(lock_);
    uint32_t parent = 0;
    for (size_t i = chain.size() - 1; i-- > 1;)
        parent = FindOrAddContainer(parent, *chain[i], expandOnFound);
    const std::shared_ptr<const ChainLink>& reported = *chain[0];
    if (reported->node.kind == NodeKind::File)
        AddFile(parent, reported->node, expandOnFound);
    else
        FindOrAddContainer(parent, reported, expandOnFound);
}

void ResultTree::ClearResults() {
    std::lock_guard guard(lock_);
    containers_.clear();
    containers_.emplace_back();
    files_.clear();
    files_.shrink_to_fit();
    names_.clear();
    names_.shrink_to_fit();
    const uint64_t generation = changes_.generation + 1;
    changes_ = ResultTreeChanges{};
    changes_.generation = generation;
}

size_t ResultTree::ChildCount(ResultItemId parent) const {
    std::lock_guard guard(lock_);
    if (parent.IsFile() || parent.Index() >= containers_.size())
        return 0;
    return containers_[parent.Index()].children.size();
}

ResultItemId ResultTree::Child(ResultItemId parent, size_t row) const {
    std::lock_guard guard(lock_);
    return containers_[parent.Index()].children[row];
}

ResultItemId ResultTree::Parent(ResultItemId item) const {
    std::lock_guard guard(lock_);
    return ResultItemId{item.IsFile() ? files_[item.Index()].parent
                                      : containers_[item.Index()].parent};
}

size_t ResultTree::RowOf(ResultItemId item) const {
    std::lock_guard guard(lock_);
    if (!item.IsFile())
        return containers_[item.Index()].row;
    const auto& siblings = containers_[files_[item.Index()].parent].children;
    return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), item) -
                               siblings.begin());
}

std::string_view ResultTree::NameLocked(ResultItemId item) const {
    if (item.IsFile()) {
        const File& file = files_[item.Index()];
        return std::string_view(names_).substr(file.nameOffset, file.nameLength);
    }
    return containers_[item.Index()].link->node.name;
}

std::string ResultTree::PathLocked(ResultItemId item) const {
    if (item.IsFile()) {
        const File& file = files_[item.Index()];
        return containers_[file.parent].link->node.path + std::string(NameLocked(item));
    }
    return containers_[item.Index()].link->node.path;
}

ResultItemData ResultTree::DataLocked(ResultItemId item) const {
    ResultItemData data;
    data.id = item;
    data.name = NameLocked(item);
    data.path = PathLocked(item);
    if (item.IsFile()) {
        const File& file = files_[item.Index()];
        data.kind = NodeKind::File;
        data.size = file.size;
        data.hasSize = true;
        data.typeText = TypeText(NodeKind::File, file.attributes, 0);
    } else {
        const Container& container = containers_[item.Index()];
        const ResourceNode& node = container.link->node;
        data.kind = node.kind;
        data.size = container.size;
        data.hasSize = container.hasSize;
        data.typeText = TypeText(node.kind, node.attributes, node.shareAccess);
        data.childCount = container.children.size();
    }
    if (data.hasSize)
        data.sizeText = FormatSize(data.size);
    return data;
}

ResultItemData ResultTree::Data(ResultItemId item) const {
    std::lock_guard guard(lock_);
    return DataLocked(item);
}

ResultPathList ResultTree::PathList(ResultItemId item) const {
    std::lock_guard guard(lock_);
    if (!item.IsFile())
        return ResultPathList(containers_[item.Index()].link);
    const File& file = files_[item.Index()];
    ResourceNode node;
    node.kind = NodeKind::File;
    node.flags = FileFlags;
    node.name = NameLocked(item);
    node.path = PathLocked(item);
    node.extension = ExtensionOf(node.name);
    node.size = file.size;
    node.attributes = file.attributes;
    node.modified = NodeTime{file.modified, file.modifiedStatus};
    node.created.status = NodeTimeStatus::Null;
    node.accessed.status = NodeTimeStatus::Null;
    return ResultPathList(ResultPathList::Link(node, containers_[file.parent].link));
}

int ResultTree::CompareLocked(ResultItemId a, ResultItemId b, int column) const {
    const auto sizeOf = [this](ResultItemId item) {
        return static_cast<int64_t>(item.IsFile() ? files_[item.Index()].size
                                                  : containers_[item.Index()].size);
    };
    const auto modifiedOf = [this](ResultItemId item) {
        return item.IsFile() ? files_[item.Index()].modified
                             : containers_[item.Index()].link->node.modified.date;
    };
    switch (column) {
    case 0:
        return CompareNoCase(NameLocked(a), NameLocked(b));
    case 1: {
        const int64_t sa = sizeOf(a);
        const int64_t sb = sizeOf(b);
        if (sa != sb)
            return sa < sb ? -1 : 1;
        return CompareNoCase(NameLocked(a), NameLocked(b));
    }
    case 2: {
        const double ma = modifiedOf(a);
        const double mb = modifiedOf(b);
        if (ma != mb)
            return ma < mb ? -1 : 1;
        return CompareWithCase(NameLocked(a), NameLocked(b));
    }
    default:
        return 0;
    }
}

void ResultTree::Sort(int column, bool ascending) {
    std::lock_guard guard(lock_);
    for (Container& container : containers_) {
        std::stable_sort(container.children.begin(), container.children.end(),
                         [&](ResultItemId a, ResultItemId b) {
                             const int result = CompareLocked(a, b, column);
                             return ascending ? result < 0 : result > 0;
                         });
        for (size_t row = 0; row < container.children.size(); ++row)
            if (!container.children[row].IsFile())
                containers_[container.children[row].Index()].row = static_cast<uint32_t>(row);
    }
}

void ResultTree::Visit(const std::function<void(const ResultItemData&, int)>& visitor) const {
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
        visitor(DataLocked(child), static_cast<int>(stack.size()) - 1);
        if (!child.IsFile())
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
