#pragma once

#include "search/ResultTree.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <unordered_map>
#include <vector>

namespace quarrow {

// The engine's ResultTree as a Qt model with the columns "Name", "Size" and "Type". The model
// keeps a mirror of the items it has announced (their parent, child order and shown texts):
// views read only the mirror, so painting never takes the tree lock and never sees an item
// before its insertion was announced. Refresh, called from a timer on the user-interface
// thread, takes the tree's changes in one batch (TrackChanges/TakeChanges) and announces them:
// new items parents before children, new sums, and the containers to expand; a new generation
// (the tree was emptied) resets the model. User-interface thread only.
class ResultTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ResultTreeModel(ResultTree& tree, QObject* parent = nullptr);
    ~ResultTreeModel() override;

    // Picks up what changed in the tree since the last call.
    void Refresh();
    // Sorts every level by column (0 name, 1 size, 2 the tree's third key) through the tree,
    // then shows the new order.
    void SortBy(int column, bool ascending);

    [[nodiscard]] ResultItemId IdOf(const QModelIndex& index) const;
    [[nodiscard]] QModelIndex IndexOf(ResultItemId id) const;
    [[nodiscard]] ResultTree& Tree() const { return tree_; }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    // A container got a new child while "expand result when found" was on.
    void expandRequested(const QModelIndex& index);

private:
    struct Item {
        uint32_t parent = 0;
        int row = 0;                    // position among the parent's mirrored children
        std::vector<uint32_t> children; // containers only
        QString name;
        QString sizeText;
        QString typeText;
        int image = 0;
        bool isFile = false;
    };
    void RebuildFromTree();
    void Mirror(ResultItemId id, uint32_t parent);
    void Fill(Item& item, const ResultItemData& data) const;
    const Item* Find(uint32_t id) const;

    ResultTree& tree_; // not owned: the engine's tree outlives the model
    uint64_t generation_ = 0;
    std::unordered_map<uint32_t, Item> items_; // [0] is the invisible root
};

} // namespace quarrow
