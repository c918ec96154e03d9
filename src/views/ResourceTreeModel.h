#pragma once

#include "resources/ResourceNode.h"

#include <QAbstractItemModel>
#include <QSet>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarrow {

// One item of the left tree: a label, a normal and a selected image, and the ResourceNode it
// shows, which the item owns (null for a row of text: the "Dummy" placeholder, "Listing…", why
// a listing failed). The item's node has the parent item's node as its parent.
struct TreeItem {
    TreeItem* parent = nullptr; // not owned; null for a root item
    std::vector<std::unique_ptr<TreeItem>> children;
    std::unique_ptr<ResourceNode> node;
    // The "Dummy" child that lets an item that was never listed be expanded; one of children,
    // null once the item's children were listed.
    TreeItem* placeholder = nullptr;
    std::string label; // bytes as the node's name has them; shown as UTF-8
    int image = 0;
    int selectedImage = 0;
};

// The model of the left tree: items inserted last among their siblings and deleted with their
// subtree; the view puts siblings in order when it adds them (SortChildren). User-interface
// thread only.
class ResourceTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ResourceTreeModel(QObject* parent = nullptr);
    ~ResourceTreeModel() override;

    // Appends an item as the last child of parent (a root item when parent is null); the item
    // takes node over.
    TreeItem* InsertItem(TreeItem* parent, std::string label, std::unique_ptr<ResourceNode> node,
                         int image, int selectedImage);
    // Deletes the item with its subtree; each deleted item's node is destroyed, after
    // onDeleting has been told about the item. A deleted placeholder is its parent's no more.
    void DeleteItem(TreeItem* item);
    // Puts the children of parent in the order of less (stable), keeping every index the views
    // hold (caret, selection, expansion) on its item.
    void SortChildren(TreeItem* parent,
                      const std::function<bool(const TreeItem&, const TreeItem&)>& less);

    [[nodiscard]] TreeItem* ItemOf(const QModelIndex& index) const;
    [[nodiscard]] QModelIndex IndexOf(const TreeItem* item) const;

    std::function<void(TreeItem*)> onDeleting;

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    [[nodiscard]] const std::vector<std::unique_ptr<TreeItem>>&
    ChildrenOf(const TreeItem* item) const;
    [[nodiscard]] int RowOf(const TreeItem* item) const;
    void ForgetSubtree(TreeItem* item);

    std::vector<std::unique_ptr<TreeItem>> roots_;
    QSet<const TreeItem*> alive_;
};

} // namespace quarrow
