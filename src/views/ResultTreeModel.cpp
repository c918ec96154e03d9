#include "views/ResultTreeModel.h"

#include "resources/NodeKind.h"
#include "session/ColumnHeadings.h"
#include "session/KindIcons.h"
#include "session/NodeTexts.h"
#include "session/QtText.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QtConcurrent/QtConcurrentRun>
#include <unordered_set>

namespace quarrow {
namespace {

// Qt hashes an index (a persistent one too, such as each expanded row of a view) by adding its
// row, column and internal id: ids that follow one another would crowd into one stretch of its
// tables and make every lookup and removal there slow. The id is kept spread out by an
// invertible multiplication instead.
static_assert(sizeof(quintptr) == sizeof(uint64_t));
constexpr uint64_t SpreadFactor = 0x9E3779B97F4A7C15ull;
constexpr uint64_t UnspreadFactor = 0xF1DE83E19937733Dull; // SpreadFactor's inverse mod 2^64
static_assert(SpreadFactor * UnspreadFactor == 1);

quintptr Spread(uint32_t id) {
    return static_cast<quintptr>(uint64_t{id} * SpreadFactor);
}

uint32_t Unspread(quintptr internalId) {
    return static_cast<uint32_t>(static_cast<uint64_t>(internalId) * UnspreadFactor);
}

// One cell of a row whose data was read from the tree (an empty id: no such row).
QVariant Cell(const ResultItemData& shown, int column, int role) {
    if (shown.id.value == 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return ShownName(shown.kind, shown.name);
        case 1:
            return shown.hasSize ? ToQString(shown.sizeText) : QString();
        default:
            return ShownTypeText(shown.kind, shown.typeText);
        }
    case Qt::DecorationRole:
        return column == 0 ? QVariant(KindIcon(KindImage(shown.kind))) : QVariant();
    case Qt::TextAlignmentRole:
        return column == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case ResultTreeModel::ShareRole:
        if (column != 1 || !shown.hasSize || shown.parentSize == 0)
            return {};
        return static_cast<double>(shown.size) / static_cast<double>(shown.parentSize);
    default:
        return {};
    }
}

} // namespace

ResultTreeModel::ResultTreeModel(ResultTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree), sortWatcher_(new QFutureWatcher<void>(this)) {
    connect(sortWatcher_, &QFutureWatcher<void>::finished, this,
            &ResultTreeModel::FinishBackgroundSort);
    tree_.TrackChanges(true);
    // Changes recorded before this are covered by the mirror; later ones of items it already
    // holds are skipped.
    generation_ = tree_.TakeChanges().generation;
    MirrorTopLevel();
}

ResultTreeModel::~ResultTreeModel() {
    sortWatcher_->waitForFinished(); // the sort reads the tree, which outlives this model
    tree_.TrackChanges(false);
}

void ResultTreeModel::MirrorTopLevel() {
    items_.clear();
    Item& root = items_[0];
    root.opened = true;
    const size_t count = tree_.ChildCount(ResultTree::Root);
    for (size_t row = 0; row < count; ++row) {
        const uint32_t id = tree_.Child(ResultTree::Root, row).value;
        Item item;
        item.row = static_cast<int>(root.children.size());
        root.children.push_back(id);
        items_.emplace(id, std::move(item));
    }
}

void ResultTreeModel::Append(uint32_t parent, const std::vector<ResultItemId>& fresh) {
    std::vector<uint32_t> unknown;
    for (ResultItemId id : fresh)
        if (items_.count(id.value) == 0)
            unknown.push_back(id.value);
    if (unknown.empty())
        return;
    std::vector<uint32_t>& siblings = items_.at(parent).children;
    const int first = static_cast<int>(siblings.size());
    announcing_ = true;
    beginInsertRows(IndexOf(ResultItemId{parent}), first,
                    first + static_cast<int>(unknown.size()) - 1);
    siblings.insert(siblings.end(), unknown.begin(), unknown.end());
    for (size_t i = 0; i < unknown.size(); ++i) {
        Item item;
        item.parent = parent;
        item.row = first + static_cast<int>(i);
        items_.emplace(unknown[i], std::move(item));
    }
    endInsertRows();
    announcing_ = false;
}

void ResultTreeModel::Open(uint32_t id) {
    const auto found = items_.find(id);
    if (found == items_.end() || found->second.opened || ResultItemId{id}.IsFile())
        return;
    found->second.opened = true;
    // Children are only ever appended (sorting and emptying happen on this thread), so the
    // rows counted stay valid while workers add more.
    std::vector<ResultItemId> children;
    const size_t count = tree_.ChildCount(ResultItemId{id});
    children.reserve(count);
    for (size_t row = 0; row < count; ++row)
        children.push_back(tree_.Child(ResultItemId{id}, row));
    Append(id, children);
}

bool ResultTreeModel::Reveal(ResultItemId id) {
    std::vector<uint32_t> above; // the containers to open, nearest first
    for (ResultItemId at = id; items_.count(at.value) == 0;) {
        at = tree_.Parent(at);
        above.push_back(at.value);
    }
    for (auto container = above.rbegin(); container != above.rend(); ++container)
        Open(*container);
    return items_.count(id.value) != 0;
}

QModelIndex ResultTreeModel::RevealIndex(ResultItemId id) {
    return id.value != 0 && Reveal(id) ? IndexOf(id) : QModelIndex();
}

bool ResultTreeModel::FetchAll(int budgetMilliseconds, bool resume) {
    QElapsedTimer clock;
    clock.start();
    if (!fetching_ || !resume) {
        fetchPending_.assign(1, 0);
        fetching_ = true;
    }
    // One container at least per call, so that every call gets on.
    while (!fetchPending_.empty()) {
        const uint32_t at = fetchPending_.back();
        fetchPending_.pop_back();
        Open(at);
        if (const auto found = items_.find(at); found != items_.end())
            for (uint32_t child : found->second.children)
                if (!ResultItemId{child}.IsFile())
                    fetchPending_.push_back(child);
        if (budgetMilliseconds >= 0 && clock.elapsed() >= budgetMilliseconds &&
            !fetchPending_.empty())
            return false;
    }
    fetching_ = false;
    return true;
}

void ResultTreeModel::Refresh(int budgetMilliseconds) {
    QElapsedTimer clock;
    clock.start();
    const auto withinBudget = [&] {
        return budgetMilliseconds < 0 || clock.elapsed() < budgetMilliseconds;
    };
    ResultTreeChanges changes = tree_.TakeChanges();
    if (changes.generation != generation_) {
        beginResetModel();
        generation_ = changes.generation;
        MirrorTopLevel();
        endResetModel();
        pending_ = ResultTreeChanges{}; // the items they name are gone
        fetchPending_.clear();          // so are those
        fetching_ = false;
        addedDone_ = expandedDone_ = 0;
        expandedOnce_.clear();
    }
    pending_.added.insert(pending_.added.end(), changes.added.begin(), changes.added.end());
    pending_.expanded.insert(pending_.expanded.end(), changes.expanded.begin(),
                             changes.expanded.end());
    // New items below open containers, announced in runs that share a parent (the files of one
    // folder arrive together). The others appear when their container is opened.
    const std::vector<ResultItemId>& added = pending_.added;
    while (addedDone_ < added.size() && withinBudget()) {
        const ResultItemId parent = tree_.Parent(added[addedDone_]);
        size_t end = addedDone_ + 1;
        while (end < added.size() && tree_.Parent(added[end]) == parent)
            ++end;
        const Item* parentItem = Find(parent.value);
        if (parentItem != nullptr && parentItem->opened)
            Append(parent.value, std::vector<ResultItemId>(added.begin() + long(addedDone_),
                                                           added.begin() + long(end)));
        addedDone_ = end;
    }
    // New sums: each mirrored container's Size cell is announced alone.
    for (ResultItemId id : changes.resized) {
        const QModelIndex at = IndexOf(id).siblingAtColumn(1); // invalid when not mirrored
        if (at.isValid())
            Q_EMIT dataChanged(at, at);
    }
    // Containers to expand are mirrored and opened first, so the view has their rows.
    const std::vector<ResultItemId>& expanded = pending_.expanded;
    for (; expandedDone_ < expanded.size() && withinBudget(); ++expandedDone_) {
        const ResultItemId id = expanded[expandedDone_];
        if (id.value == 0 || !expandedOnce_.insert(id.value).second || !Reveal(id))
            continue;
        Open(id.value);
        Q_EMIT expandRequested(IndexOf(id));
    }
    if (addedDone_ == added.size() && expandedDone_ == expanded.size()) {
        pending_ = ResultTreeChanges{};
        addedDone_ = expandedDone_ = 0;
        expandedOnce_.clear();
    }
}

void ResultTreeModel::SortBy(int column, bool ascending) {
    if (sortRunning_) {
        queuedSort_ = {column, ascending};
        return;
    }
    Refresh();
    if (tree_.ItemCount() < backgroundSortItems_) {
        tree_.Sort(column, ascending);
        ShowSortedOrder();
        return;
    }
    sortRunning_ = true;
    ResultTree* tree = &tree_;
    sortWatcher_->setFuture(
        QtConcurrent::run([tree, column, ascending] { tree->Sort(column, ascending); }));
}

void ResultTreeModel::FinishBackgroundSort() {
    sortRunning_ = false;
    Refresh(); // what arrived meanwhile, so that it takes its place too
    ShowSortedOrder();
    if (queuedSort_) {
        const auto [column, ascending] = *queuedSort_;
        queuedSort_.reset();
        SortBy(column, ascending);
    }
}

void ResultTreeModel::ShowSortedOrder() {
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<ResultItemId> ids;
    ids.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& index : before)
        ids.push_back(IdOf(index));
    // Every open container takes the tree's new order; children the tree got since the last
    // Refresh are not mirrored yet and come at the end when they are.
    for (auto& [id, item] : items_) {
        if (!item.opened)
            continue;
        std::vector<uint32_t> order;
        order.reserve(item.children.size());
        const size_t count = tree_.ChildCount(ResultItemId{id});
        for (size_t row = 0; row < count && order.size() < item.children.size(); ++row) {
            const uint32_t child = tree_.Child(ResultItemId{id}, row).value;
            if (items_.count(child) != 0)
                order.push_back(child);
        }
        item.children = std::move(order);
    }
    for (auto& [id, item] : items_)
        for (size_t row = 0; row < item.children.size(); ++row)
            items_.find(item.children[row])->second.row = static_cast<int>(row);
    QModelIndexList after;
    for (size_t i = 0; i < ids.size(); ++i) {
        const QModelIndex moved = IndexOf(ids[i]);
        after.append(moved.isValid() ? moved.siblingAtColumn(before[static_cast<int>(i)].column())
                                     : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
    if (!sortRunning_)
        Q_EMIT sorted();
}

const ResultTreeModel::Item* ResultTreeModel::Find(uint32_t id) const {
    const auto found = items_.find(id);
    return found != items_.end() ? &found->second : nullptr;
}

ResultItemId ResultTreeModel::IdOf(const QModelIndex& index) const {
    return index.isValid() ? ResultItemId{Unspread(index.internalId())} : ResultTree::Root;
}

QModelIndex ResultTreeModel::IndexOf(ResultItemId id) const {
    const Item* item = Find(id.value);
    if (id.value == 0 || item == nullptr)
        return {};
    return createIndex(item->row, 0, Spread(id.value));
}

QModelIndex ResultTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Item* item = Find(IdOf(parent).value);
    if (item == nullptr || row < 0 || column < 0 || column >= 3 ||
        row >= static_cast<int>(item->children.size()))
        return {};
    return createIndex(row, column, Spread(item->children[static_cast<size_t>(row)]));
}

QModelIndex ResultTreeModel::parent(const QModelIndex& child) const {
    const Item* item = child.isValid() ? Find(IdOf(child).value) : nullptr;
    if (item == nullptr || item->parent == 0)
        return {};
    return IndexOf(ResultItemId{item->parent});
}

int ResultTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Item* item = Find(IdOf(parent).value);
    return item != nullptr ? static_cast<int>(item->children.size()) : 0;
}

int ResultTreeModel::columnCount(const QModelIndex&) const {
    return 3;
}

bool ResultTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return false;
    const ResultItemId id = IdOf(parent);
    const Item* item = Find(id.value);
    if (item == nullptr || id.IsFile())
        return false;
    return item->opened ? !item->children.empty() : tree_.ChildCount(id) > 0;
}

bool ResultTreeModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return false;
    const ResultItemId id = IdOf(parent);
    const Item* item = Find(id.value);
    return item != nullptr && !item->opened && !id.IsFile();
}

void ResultTreeModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    const uint32_t id = IdOf(parent).value;
    if (!announcing_) {
        Open(id);
        return;
    }
    // Asked by a receiver of rowsInserted: insertions must not nest, so this one waits for
    // the event loop (and is dropped if the tree was emptied meanwhile).
    QMetaObject::invokeMethod(
        this,
        [this, id, generation = generation_] {
            if (generation == generation_)
                Open(id);
        },
        Qt::QueuedConnection);
}

ResultItemData ResultTreeModel::Shown(const QModelIndex& index) const {
    if (!index.isValid() || Find(IdOf(index).value) == nullptr)
        return {};
    return tree_.ShownData(IdOf(index));
}

QVariant ResultTreeModel::data(const QModelIndex& index, int role) const {
    return Cell(Shown(index), index.column(), role);
}

void ResultTreeModel::multiData(const QModelIndex& index, QModelRoleDataSpan roles) const {
    // A painted cell asks for several roles at once: the tree is read once for all of them.
    const ResultItemData shown = Shown(index);
    for (QModelRoleData& role : roles)
        role.setData(Cell(shown, index.column(), role.role()));
}

ItemRef ResultTreeModel::ItemAt(const QModelIndex& index) const {
    const ResultItemId id = IdOf(index);
    if (!index.isValid())
        return {};
    const ResultPathList list = tree_.PathList(id);
    if (list.Empty())
        return {};
    return {list.Front().path, list.Front().name, id.IsFile() ? NodeKind::File : list.Front().kind};
}

Qt::ItemFlags ResultTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A file never has children: the view then skips asking, and looking up whether it is
    // expanded, for each of the many file rows it lays out.
    const Qt::ItemFlags never = IdOf(index).IsFile() ? Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | never;
}

QStringList ResultTreeModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

QMimeData* ResultTreeModel::mimeData(const QModelIndexList& indexes) const {
    // One entry per row, however many of its columns are given.
    std::vector<ItemRef> items;
    std::unordered_set<uint32_t> seen;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && seen.insert(IdOf(index).value).second)
            items.push_back(ItemAt(index));
    return ItemsMimeData(items);
}

QVariant ResultTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        static const char* const headings[] = {"Name", "Size", "Type"};
        return section >= 0 && section < 3 ? ColumnHeading(headings[section]) : QVariant();
    }
    if (role == Qt::TextAlignmentRole && section == 1)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace quarrow
