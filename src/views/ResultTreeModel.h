#pragma once

#include "search/ResultTree.h"
#include "session/ItemActions.h"

#include <QAbstractItemModel>
#include <QFutureWatcher>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quarrow {

// The engine's ResultTree as a Qt model with the columns "Name", "Size" and "Type".
//
// The model keeps a mirror of the structure it has announced (each item's parent, row and
// children), and only below the containers a view has opened (fetchMore): the top-level items
// are always there, the rest appears as the user expands it, so a search with a million
// results costs the view next to nothing until someone looks at them. Views read the structure
// from the mirror only, so they never meet an item before its insertion was announced; the
// texts of a row are read from the tree when it is painted.
//
// Refresh, called from a timer on the user-interface thread, takes the tree's changes in one
// batch (TrackChanges/TakeChanges) and announces the new children of opened containers, the
// new sums of mirrored ones and the containers to expand; a new generation (the tree was
// emptied) resets the model. Within a time budget it announces what fits and keeps the rest
// for the next call, so that results arriving from many workers never hold up the window.
// User-interface thread only.
class ResultTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The Size column's item's share of its parent's size (of the sum of the top-level items
    // for those), from 0 to 1, as a double; none while it has no size.
    static constexpr int ShareRole = Qt::UserRole + 1;

    explicit ResultTreeModel(ResultTree& tree, QObject* parent = nullptr);
    ~ResultTreeModel() override;

    // Picks up what changed in the tree since the last call and announces all of it, or, with
    // a budget, as much as fits in that many milliseconds (the rest at the next call).
    void Refresh(int budgetMilliseconds = -1);
    // Sorts every level by column (0 name, 1 size, 2 the tree's third key) through the tree,
    // then shows the new order. A tree of BackgroundSortItems items or more is sorted on a
    // thread of its own while the window goes on answering: the rows take the new order when
    // it is done (Sorting() until then, sorted() at the end), and a sort asked for meanwhile
    // follows it.
    void SortBy(int column, bool ascending);
    [[nodiscard]] bool Sorting() const { return sortRunning_; }
    static constexpr size_t BackgroundSortItems = 20000;
    void SetBackgroundSortItems(size_t items) { backgroundSortItems_ = items; }
    // Opens every container, so that every item of the tree has an index (Expand All): all at
    // once, or as many as fit in budgetMilliseconds (one at least); with resume, going on
    // where the last call stopped. True once every container is open.
    bool FetchAll(int budgetMilliseconds = -1, bool resume = false);

    [[nodiscard]] ResultItemId IdOf(const QModelIndex& index) const;
    // The item's index, or an invalid one while it is not mirrored.
    [[nodiscard]] QModelIndex IndexOf(ResultItemId id) const;
    // The item's index, mirroring it first by opening the containers above it; invalid for
    // an id the tree no longer holds.
    [[nodiscard]] QModelIndex RevealIndex(ResultItemId id);
    // The reported item an index shows, with its full path; no path for an invalid index or
    // an item the tree no longer holds.
    [[nodiscard]] ItemRef ItemAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roles) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Items drag out as their URLs and paths (ItemsMimeData).
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

Q_SIGNALS:
    // A container got a new child while "expand result when found" was on.
    void expandRequested(const QModelIndex& index);
    // The rows show the order a SortBy asked for.
    void sorted();

private:
    struct Item {
        uint32_t parent = 0;
        int row = 0;                    // position among the parent's mirrored children
        bool opened = false;            // its children are mirrored (containers only)
        std::vector<uint32_t> children; // mirrored children, in the order announced
    };
    void MirrorTopLevel();
    // Mirrors the container's current children and announces them; nothing when it is
    // already open, not mirrored, or a file.
    void Open(uint32_t id);
    // Announces and mirrors the ids among fresh that the mirror does not hold yet, as the
    // last children of parent.
    void Append(uint32_t parent, const std::vector<ResultItemId>& fresh);
    // Mirrors an item by opening the containers above it; false for an id the tree no longer
    // holds.
    bool Reveal(ResultItemId id);
    [[nodiscard]] const Item* Find(uint32_t id) const;
    // Gives every open container the tree's current order of its children.
    void ShowSortedOrder();
    void FinishBackgroundSort();
    [[nodiscard]] ResultItemData Shown(const QModelIndex& index) const;

    ResultTree& tree_;                          // not owned: the engine's tree outlives the model
    ResultTreeChanges pending_;                 // taken from the tree, not yet (all) announced
    size_t addedDone_ = 0;                      // pending_.added before this index are announced
    size_t expandedDone_ = 0;                   // pending_.expanded before this index are handled
    std::unordered_set<uint32_t> expandedOnce_; // containers already expanded from pending_
    uint64_t generation_ = 0;
    bool announcing_ = false;                  // between beginInsertRows and endInsertRows
    std::unordered_map<uint32_t, Item> items_; // [0] is the invisible root, always open
    std::vector<uint32_t> fetchPending_;       // containers FetchAll has still to open below
    bool fetching_ = false;                    // a FetchAll with a budget stopped half-way
    QFutureWatcher<void>* sortWatcher_;        // owned (Qt child): the sort on its own thread
    bool sortRunning_ = false;
    std::optional<std::pair<int, bool>> queuedSort_; // column and direction asked meanwhile
    size_t backgroundSortItems_ = BackgroundSortItems;
};

} // namespace quarrow
