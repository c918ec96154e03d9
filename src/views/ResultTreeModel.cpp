#include "views/ResultTreeModel.h"

#include "resources/NodeKind.h"
#include "session/ColumnHeadings.h"
#include "session/KindIcons.h"
#include "session/NodeTexts.h"
#include "session/QtText.h"

#include <QMimeData>
#include <QtConcurrent/QtConcurrentRun>
#include <unordered_map>

namespace quarrow {
namespace {

// How much longer than the last listing a Refresh with a budget waits before listing again,
// so that listing the rows while a search fills the tree takes a small share of the window's
// time however many rows there are.
constexpr qint64 ListingSpacing = 4;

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

// The rows of the tree with the containers in open open (all of them for none), depth first
// in the tree's order; with containers, every container met is noted there. Reads the tree
// through its lock only, so it may run on any thread.
ResultTreeModel::Listing ListRows(const ResultTree& tree, const std::unordered_set<uint32_t>* open,
                                  bool noteContainers) {
    ResultTreeModel::Listing listing;
    // An explicit stack keeps any depth safe: (container, next row, its child count).
    struct Level {
        ResultItemId container;
        size_t row;
        size_t count;
    };
    std::vector<Level> stack{{ResultTree::Root, 0, tree.ChildCount(ResultTree::Root)}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.row >= level.count) {
            stack.pop_back();
            continue;
        }
        const ResultItemId child = tree.Child(level.container, level.row++);
        if (child == ResultTree::Root) // emptied meanwhile
            break;
        const auto depth = static_cast<uint32_t>(stack.size() - 1);
        listing.rows.push_back({child.value, depth});
        if (child.IsFile())
            continue;
        if (noteContainers)
            listing.containers.push_back(child.value);
        if (open == nullptr || open->count(child.value) != 0)
            stack.push_back({child, 0, tree.ChildCount(child)});
    }
    return listing;
}

} // namespace

ResultTreeModel::ResultTreeModel(ResultTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree),
      jobWatcher_(new QFutureWatcher<std::shared_ptr<Listing>>(this)) {
    connect(jobWatcher_, &QFutureWatcher<std::shared_ptr<Listing>>::finished, this,
            &ResultTreeModel::FinishJob);
    tree_.TrackChanges(true);
    // Changes recorded before this are covered by the first listing.
    generation_ = tree_.TakeChanges().generation;
    rows_ = ListRows(tree_, &open_, false).rows;
    listedAt_.start();
}

ResultTreeModel::~ResultTreeModel() {
    jobWatcher_->waitForFinished(); // the job reads the tree, which outlives this model
    tree_.TrackChanges(false);
}

void ResultTreeModel::Relist() {
    QElapsedTimer clock;
    clock.start();
    Rearrange(ListRows(tree_, &open_, false).rows);
    lastListing_ = clock.elapsed();
    listedAt_.start();
    relistDue_ = false;
    removalDue_ = false;
}

void ResultTreeModel::Rearrange(std::vector<Row> rows) {
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // Each persistent index follows its item, or the nearest container above it that stays
    // shown: the items and the containers above them are looked up in one pass over the rows.
    std::vector<std::vector<uint32_t>> chains; // per index: its item, then the containers above
    std::unordered_map<uint32_t, int> wanted;
    chains.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& index : before) {
        std::vector<uint32_t>& chain = chains.emplace_back();
        for (ResultItemId at = IdOf(index); at != ResultTree::Root; at = tree_.Parent(at)) {
            chain.push_back(at.value);
            wanted.emplace(at.value, -1);
        }
    }
    if (!wanted.empty())
        for (size_t row = 0; row < rows.size(); ++row)
            if (const auto found = wanted.find(rows[row].id); found != wanted.end())
                found->second = static_cast<int>(row);
    // An item removed from the tree goes to the row that took its place: the first row after
    // it that stays, or else the last one before it.
    std::unordered_map<uint32_t, int> newRows;
    const auto takenPlace = [&](int oldRow) {
        if (newRows.empty())
            for (size_t row = 0; row < rows.size(); ++row)
                newRows.emplace(rows[row].id, static_cast<int>(row));
        const auto at = [&](size_t row) {
            const auto found = newRows.find(rows_[row].id);
            return found != newRows.end() ? found->second : -1;
        };
        for (auto row = static_cast<size_t>(oldRow) + 1; row < rows_.size(); ++row)
            if (const int found = at(row); found >= 0)
                return found;
        for (auto row = static_cast<size_t>(std::min<int>(oldRow, static_cast<int>(rows_.size())));
             row-- > 0;)
            if (const int found = at(row); found >= 0)
                return found;
        return -1;
    };
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        QModelIndex moved;
        for (const uint32_t id : chains[static_cast<size_t>(i)]) {
            const int row = wanted.at(id);
            if (row >= 0) {
                moved = createIndex(row, before[i].column(), quintptr{id});
                break;
            }
        }
        const ResultItemId item = IdOf(before[i]);
        if (!moved.isValid() && item != ResultTree::Root && tree_.ShownData(item).id != item)
            if (const int row = takenPlace(before[i].row()); row >= 0)
                moved = createIndex(row, before[i].column(),
                                    quintptr{rows[static_cast<size_t>(row)].id});
        after.append(moved);
    }
    rows_ = std::move(rows);
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

void ResultTreeModel::Absorb() {
    ResultTreeChanges changes = tree_.TakeChanges();
    if (changes.generation != generation_) {
        // Emptied: the changes name only items of the new tree, which the listing holds.
        beginResetModel();
        generation_ = changes.generation;
        open_.clear();
        ++openings_;
        rows_ = ListRows(tree_, &open_, false).rows;
        endResetModel();
        relistDue_ = false;
    }
    // A new item below an open container (or at the top) is a new row once the containers
    // above it are open too; a container that "expand result when found" opens shows its
    // rows.
    if (!changes.added.empty())
        ++additions_;
    for (ResultItemId id : changes.added) {
        if (relistDue_)
            break;
        const ResultItemId parent = tree_.Parent(id);
        relistDue_ = parent == ResultTree::Root || open_.count(parent.value) != 0;
    }
    // Rows of removed items go at once: until then they read as empty.
    for (ResultItemId id : changes.removed) {
        open_.erase(id.value);
        removalDue_ = relistDue_ = true;
    }
    for (ResultItemId id : changes.expanded)
        if (id != ResultTree::Root && open_.insert(id.value).second) {
            ++openings_;
            relistDue_ = true;
        }
    // New sums change the Size cells of the rows shown, whose repainting the view limits to
    // what is on screen.
    if (!changes.resized.empty() && !rows_.empty())
        Q_EMIT dataChanged(index(0, 1, {}), index(static_cast<int>(rows_.size()) - 1, 1, {}),
                           {Qt::DisplayRole, ShareRole});
}

void ResultTreeModel::Refresh(int budgetMilliseconds) {
    Absorb();
    if (!relistDue_ || job_)
        return; // the job's end shows what it listed and notes what came after
    if (budgetMilliseconds >= 0) {
        // Many rows are listed on a thread (the workers filling the tree make every read of
        // it wait), fewer here, spaced out.
        if (rows_.size() >= backgroundItems_)
            Start(Job{generation_, false, false, openings_, additions_}, std::nullopt);
        else if (removalDue_ || listedAt_.elapsed() >= lastListing_ * ListingSpacing)
            Relist();
        return;
    }
    Relist();
}

void ResultTreeModel::SortBy(int column, bool ascending) {
    if (job_) {
        queuedSort_ = {column, ascending};
        return;
    }
    Absorb(); // the listing after the sort holds what arrived
    Start(Job{generation_, true, false, openings_, additions_}, std::pair{column, ascending});
}

void ResultTreeModel::ExpandAll() {
    if (job_) {
        queuedExpandAll_ = true;
        return;
    }
    Absorb();
    Start(Job{generation_, false, true, openings_, additions_}, std::nullopt);
}

void ResultTreeModel::CollapseAll() {
    queuedExpandAll_ = false;
    if (job_ && job_->expandAll)
        job_->cancelled = true; // its end opens nothing
    open_.clear();
    ++openings_;
    Relist();
}

void ResultTreeModel::Start(Job job, std::optional<std::pair<int, bool>> sort) {
    ResultTree* tree = &tree_;
    if (tree_.ItemCount() < backgroundItems_) {
        // Small enough to do now.
        if (sort)
            tree_.Sort(sort->first, sort->second);
        if (job.expandAll) {
            QElapsedTimer clock;
            clock.start();
            Listing listing = ListRows(tree_, nullptr, true);
            open_.reserve(open_.size() + listing.containers.size());
            open_.insert(listing.containers.begin(), listing.containers.end());
            ++openings_;
            Rearrange(std::move(listing.rows));
            lastListing_ = clock.elapsed();
            listedAt_.start();
            relistDue_ = false;
        } else {
            Relist();
        }
        if (sort)
            Q_EMIT sorted();
        return;
    }
    // The thread lists the rows with the containers open at the start (a copy: this thread
    // goes on opening and closing them); the end checks that they are still the same.
    std::unordered_set<uint32_t> open = job.expandAll ? std::unordered_set<uint32_t>{} : open_;
    job_ = job;
    relistDue_ = false; // what is due is in the listing
    jobWatcher_->setFuture(
        QtConcurrent::run([tree, sort, all = job.expandAll, open = std::move(open)] {
            if (sort)
                tree->Sort(sort->first, sort->second);
            return std::make_shared<Listing>(ListRows(*tree, all ? nullptr : &open, all));
        }));
}

void ResultTreeModel::FinishJob() {
    if (!job_)
        return;
    const Job job = *job_;
    job_.reset();
    const std::shared_ptr<Listing> listing = jobWatcher_->result();
    Absorb(); // what arrived meanwhile
    if (job.generation == generation_) {
        // The listing holds the tree as it was at its end, with the containers open at the
        // start: it is shown unless containers were opened or closed meanwhile (then the rows
        // are listed again, here). Results that arrived meanwhile are listed at a later
        // Refresh if it missed them.
        const bool sameOpenings = job.openings == openings_;
        if (job.expandAll && sameOpenings) {
            open_.reserve(open_.size() + listing->containers.size());
            open_.insert(listing->containers.begin(), listing->containers.end());
            ++openings_;
        }
        if (sameOpenings) {
            Rearrange(std::move(listing->rows));
            listedAt_.start();
            relistDue_ = relistDue_ || job.additions != additions_;
        } else {
            Relist();
        }
        if (job.sorted)
            Q_EMIT sorted();
    }
    if (queuedSort_) {
        const auto [column, ascending] = *queuedSort_;
        queuedSort_.reset();
        SortBy(column, ascending);
    } else if (queuedExpandAll_) {
        queuedExpandAll_ = false;
        ExpandAll();
    }
}

void ResultTreeModel::SetExpanded(const QModelIndex& index, bool expanded) {
    const ResultItemId id = IdOf(index);
    if (!index.isValid() || id.IsFile())
        return;
    if (expanded ? !open_.insert(id.value).second : open_.erase(id.value) == 0)
        return;
    ++openings_;
    Relist();
}

void ResultTreeModel::ExpandBelow(const QModelIndex& index) {
    const ResultItemId id = IdOf(index);
    if (!index.isValid() || id.IsFile())
        return;
    open_.insert(id.value);
    std::vector<ResultItemId> pending{id};
    while (!pending.empty()) {
        const ResultItemId at = pending.back();
        pending.pop_back();
        const size_t count = tree_.ChildCount(at);
        for (size_t row = 0; row < count; ++row)
            if (const ResultItemId child = tree_.Child(at, row);
                !child.IsFile() && child != ResultTree::Root) {
                open_.insert(child.value);
                pending.push_back(child);
            }
    }
    ++openings_;
    Relist();
}

bool ResultTreeModel::IsExpanded(const QModelIndex& index) const {
    return index.isValid() && open_.count(IdOf(index).value) != 0;
}

int ResultTreeModel::Depth(const QModelIndex& index) const {
    return index.isValid() && index.row() < static_cast<int>(rows_.size())
               ? static_cast<int>(rows_[static_cast<size_t>(index.row())].depth)
               : 0;
}

QModelIndex ResultTreeModel::ParentRow(const QModelIndex& index) const {
    const int depth = Depth(index);
    if (!index.isValid() || depth == 0)
        return {};
    for (int row = index.row() - 1; row >= 0; --row)
        if (static_cast<int>(rows_[static_cast<size_t>(row)].depth) < depth)
            return this->index(row, 0, {});
    return {};
}

QModelIndexList ResultTreeModel::ChildRows(const QModelIndex& index) const {
    QModelIndexList children;
    if (!index.isValid())
        return children;
    const uint32_t depth = rows_[static_cast<size_t>(index.row())].depth;
    for (size_t row = static_cast<size_t>(index.row()) + 1;
         row < rows_.size() && rows_[row].depth > depth; ++row)
        if (rows_[row].depth == depth + 1)
            children.append(this->index(static_cast<int>(row), 0, {}));
    return children;
}

bool ResultTreeModel::OpenAbove(ResultItemId id) {
    std::vector<uint32_t> above;
    for (ResultItemId at = tree_.Parent(id); at != ResultTree::Root; at = tree_.Parent(at))
        above.push_back(at.value);
    // An id the tree no longer holds reads as a top-level item without data.
    if (tree_.ShownData(id).id != id)
        return false;
    bool changed = false;
    for (const uint32_t container : above)
        changed = open_.insert(container).second || changed;
    if (changed) {
        ++openings_;
        Relist();
    }
    return true;
}

QModelIndex ResultTreeModel::RevealIndex(ResultItemId id) {
    return id.value != 0 && OpenAbove(id) ? IndexOf(id) : QModelIndex();
}

int ResultTreeModel::RowOf(ResultItemId id) const {
    for (size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row].id == id.value)
            return static_cast<int>(row);
    return -1;
}

ResultItemId ResultTreeModel::IdOf(const QModelIndex& index) const {
    return index.isValid() ? ResultItemId{static_cast<uint32_t>(index.internalId())}
                           : ResultTree::Root;
}

QModelIndex ResultTreeModel::IndexOf(ResultItemId id) const {
    const int row = id.value != 0 ? RowOf(id) : -1;
    return row >= 0 ? index(row, 0, {}) : QModelIndex();
}

QModelIndex ResultTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || column >= 3 ||
        row >= static_cast<int>(rows_.size()))
        return {};
    return createIndex(row, column, quintptr{rows_[static_cast<size_t>(row)].id});
}

QModelIndex ResultTreeModel::parent(const QModelIndex&) const {
    return {};
}

QModelIndex ResultTreeModel::sibling(int row, int column, const QModelIndex& index) const {
    return this->index(row, column, index.parent());
}

int ResultTreeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultTreeModel::columnCount(const QModelIndex&) const {
    return 3;
}

bool ResultTreeModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && !rows_.empty();
}

ResultItemData ResultTreeModel::Shown(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    return tree_.ShownData(IdOf(index));
}

QVariant ResultTreeModel::data(const QModelIndex& index, int role) const {
    if (role == DepthRole)
        return index.isValid() && index.column() == 0 ? QVariant(Depth(index)) : QVariant();
    if (role == BranchRole) {
        if (!index.isValid() || index.column() != 0)
            return {};
        const ResultItemId id = IdOf(index);
        if (IsExpanded(index))
            return Open;
        return id.IsFile() || tree_.ChildCount(id) == 0 ? Leaf : Closed;
    }
    return Cell(Shown(index), index.column(), role);
}

void ResultTreeModel::multiData(const QModelIndex& index, QModelRoleDataSpan roles) const {
    // A painted cell asks for several roles at once: the tree is read once for all of them.
    const ResultItemData shown = Shown(index);
    for (QModelRoleData& role : roles)
        role.setData(role.role() == DepthRole || role.role() == BranchRole
                         ? data(index, role.role())
                         : Cell(shown, index.column(), role.role()));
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
    // The rows are a list: the view skips looking up, for each of the many rows it lays out,
    // whether it is expanded.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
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
