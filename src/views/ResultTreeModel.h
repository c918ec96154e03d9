#pragma once

#include "search/ResultTree.h"
#include "session/ItemActions.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace quarrow {

// The engine's ResultTree as a Qt model with the columns "Name", "Size" and "Type", given to
// the view as a flat list: its rows are the tree's items a user sees, depth first in the
// tree's order, each with its depth (DepthRole) and whether it is open (BranchRole). The
// model keeps which containers are open; opening or closing one, sorting, Expand All and
// Collapse All give it a new list of rows, so that the view lays out a list and never walks a
// tree. The rows are the model's own (each an item id and a depth), so a view never meets an
// item before the model has announced it; the texts of a row are read from the tree when it
// is painted.
//
// Every change of the rows is one layout change (layoutAboutToBeChanged, layoutChanged) that
// keeps each persistent index, the view's current item and selection among them, on its item,
// or on the nearest container above it that is still shown; an index of an item removed from
// the tree goes to the row that took its place. A tree of BackgroundItems items or
// more is sorted and has its rows listed on a thread of its own while the window goes on
// answering (Arranging() until the rows change).
//
// Refresh, called from a timer on the user-interface thread, takes the tree's changes in one
// batch (TrackChanges/TakeChanges): new items below open containers and the containers that
// "expand result when found" opens make the rows listed again, removed items at once; new
// sums repaint the Size column; a new generation (the tree was emptied) resets the model.
// User-interface thread only.
class ResultTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The Size column's item's share of its parent's size (of the sum of the top-level items
    // for those), from 0 to 1, as a double; none while it has no size.
    static constexpr int ShareRole = Qt::UserRole + 1;
    // The row's depth in the tree, 0 for a top-level item, as an int (Name column).
    static constexpr int DepthRole = Qt::UserRole + 2;
    // The row's branch, as a Branch (Name column).
    static constexpr int BranchRole = Qt::UserRole + 3;
    enum Branch { Leaf, Closed, Open };

    explicit ResultTreeModel(ResultTree& tree, QObject* parent = nullptr);
    ~ResultTreeModel() override;

    // Picks up what changed in the tree since the last call and shows it, unless a job is
    // under way (its end shows it). With a budget (a timer's call; any number of
    // milliseconds), BackgroundItems rows or more are listed on a thread of their own, fewer
    // here, spaced out by how long the last listing took.
    void Refresh(int budgetMilliseconds = -1);
    // Sorts every level by column (0 name, 1 size, 2 the tree's third key) through the tree,
    // then shows the new order (sorted() once shown); a sort asked for while the rows are
    // being arranged follows.
    void SortBy(int column, bool ascending);
    // Opens every container (Expand All); Collapse All closes them all and ends an Expand All
    // that is still under way.
    void ExpandAll();
    void CollapseAll();
    // Whether a sort or an Expand All is still under way on its thread.
    [[nodiscard]] bool Arranging() const {
        return (job_ && (job_->sorted || job_->expandAll) && !job_->cancelled) || queuedSort_ ||
               queuedExpandAll_;
    }
    static constexpr size_t BackgroundItems = 20000;
    void SetBackgroundItems(size_t items) { backgroundItems_ = items; }

    // Opens or closes the container a row shows; the containers below it keep being open or
    // closed as they were. Nothing for a file.
    void SetExpanded(const QModelIndex& index, bool expanded);
    // Opens the container a row shows and every container below it.
    void ExpandBelow(const QModelIndex& index);
    [[nodiscard]] bool IsExpanded(const QModelIndex& index) const;
    [[nodiscard]] int Depth(const QModelIndex& index) const;
    // The row of the container above an item (invalid for a top-level item).
    [[nodiscard]] QModelIndex ParentRow(const QModelIndex& index) const;
    // The rows of the items just below an open container's row, in order (none when closed).
    [[nodiscard]] QModelIndexList ChildRows(const QModelIndex& index) const;

    [[nodiscard]] ResultItemId IdOf(const QModelIndex& index) const;
    // The item's row, or an invalid index while it is not shown.
    [[nodiscard]] QModelIndex IndexOf(ResultItemId id) const;
    // The item's row, opening the containers above it first; invalid for an id the tree no
    // longer holds.
    [[nodiscard]] QModelIndex RevealIndex(ResultItemId id);
    // The reported item an index shows, with its full path; no path for an invalid index or
    // an item the tree no longer holds.
    [[nodiscard]] ItemRef ItemAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roles) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Items drag out as their URLs and paths (ItemsMimeData).
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

Q_SIGNALS:
    // The rows show the order a SortBy asked for.
    void sorted();

public:
    struct Row {
        uint32_t id = 0;
        uint32_t depth = 0;
    };
    // What a listing produced: the rows, and for Expand All the containers it met.
    struct Listing {
        std::vector<Row> rows;
        std::vector<uint32_t> containers;
    };

private:
    // A sort, an Expand All or a listing of many rows while results arrive, on its own thread.
    struct Job {
        uint64_t generation = 0; // the tree's when it started: an emptying drops what it made
        bool sorted = false;
        bool expandAll = false;
        uint64_t openings = 0;  // openings_ when it started
        uint64_t additions = 0; // additions_ when it started
        bool cancelled = false; // an Expand All that Collapse All ended
    };

    // Gives the view a new list of rows, keeping every persistent index on its item (or the
    // nearest container above it that is shown).
    void Rearrange(std::vector<Row> rows);
    // Lists the rows with the open containers of the moment, here and now.
    void Relist();
    // Takes the tree's changes: resets the model when it was emptied, notes whether the rows
    // are due to be listed again.
    void Absorb();
    void Start(Job job, std::optional<std::pair<int, bool>> sort);
    void FinishJob();
    // Marks the containers above an item open; false for an id the tree no longer holds.
    bool OpenAbove(ResultItemId id);
    [[nodiscard]] int RowOf(ResultItemId id) const;
    [[nodiscard]] ResultItemData Shown(const QModelIndex& index) const;

    ResultTree& tree_; // not owned: the engine's tree outlives the model
    uint64_t generation_ = 0;
    std::vector<Row> rows_;
    std::unordered_set<uint32_t> open_; // the open containers, shown or below a closed one
    uint64_t openings_ = 0;             // grows whenever open_ changes
    bool relistDue_ = false;            // the tree changed below an open container meanwhile
    bool removalDue_ = false;           // items shown were removed meanwhile
    uint64_t additions_ = 0;            // grows whenever items were added
    qint64 lastListing_ = 0;            // milliseconds the last listing on this thread took
    QElapsedTimer listedAt_;            // since then
    // Owned (Qt child); the listing is handed over whole, not copied.
    QFutureWatcher<std::shared_ptr<Listing>>* jobWatcher_;
    std::optional<Job> job_;
    std::optional<std::pair<int, bool>> queuedSort_; // column and direction asked meanwhile
    bool queuedExpandAll_ = false;
    size_t backgroundItems_ = BackgroundItems;
};

} // namespace quarrow
