#pragma once

#include <QBasicTimer>
#include <QList>
#include <QPersistentModelIndex>
#include <QTreeView>

class QMimeData;

namespace quarrow {

// A tree view in which any number of items can be selected: plain click, Ctrl+click,
// Shift+click, a rubber band dragged over empty space, and the keyboard. It keeps two notions
// apart: the caret (the view's current index, at most one, moved by the keyboard) and the
// selected state (kept in the selection model, any number of items, the caret need not be one
// of them). Qt's own selection behaviour is switched off (selectionCommand gives NoUpdate);
// every change of the selected state goes through SetMultiState, and every caret move made by
// the tree itself (type-ahead, arrow keys) follows the classic tree rule: the new caret is
// marked selected and the old one cleared.
//
// Visible items are the items whose ancestors are all expanded, in display order; every walk
// here covers visible items only, so selected items in a collapsed branch are passed over
// until the branch opens again. Items are addressed by model index (column 0).
// User-interface thread only.
class CMultiTree : public QTreeView {
    Q_OBJECT
public:
    enum StateBit { CaretBit = 1, SelectedBit = 2 };
    // The action written into the selection notifications.
    enum Action { ActionUnknown = 0, ActionMouse = 1, ActionKeyboard = 2 };

    explicit CMultiTree(QWidget* parent = nullptr);

    // Queries.
    [[nodiscard]] bool IsItemSelected(const QModelIndex& item) const;
    [[nodiscard]] int GetMultiState(const QModelIndex& item, int mask) const;
    [[nodiscard]] QModelIndex FirstSelectedItem() const;
    [[nodiscard]] QModelIndex NextSelectedItem(const QModelIndex& item) const;
    void CollectSelection(QList<QPersistentModelIndex>& list) const;
    [[nodiscard]] QModelIndex LastVisibleItem() const;
    [[nodiscard]] QModelIndex FirstRootItem() const;
    [[nodiscard]] QModelIndex Anchor() const { return anchor_; }

    // Changes. SetMultiState sets the caret (never takes it away) and sets or clears the
    // selected state; false when the host refuses the change (SelectionChanging).
    bool SetMultiState(const QModelIndex& item, int state, int mask);
    void SelectAllVisible(bool select);
    void SelectAllVisibleExcept(bool select, const QModelIndex& except);
    void SelectRange(const QModelIndex& first, const QModelIndex& last, bool exclusive);

    // Expansion as the tree does it: ItemExpanding runs first, whatever the action.
    void ExpandItem(const QModelIndex& item);
    void CollapseItem(const QModelIndex& item);
    void ToggleItem(const QModelIndex& item);

    // The modifiers of the input event being handled, else the application's key state.
    [[nodiscard]] Qt::KeyboardModifiers CurrentModifiers() const;
    // Whether the event being handled was made while the right button is down.
    [[nodiscard]] bool RightButtonAction() const { return rightButtonDown_; }

Q_SIGNALS:
    // After an item's selected state or the caret changed: newItem is the item that became
    // selected or the caret (invalid for a deselect), oldItem the item that was deselected.
    void selectionNotified(const QModelIndex& newItem, const QModelIndex& oldItem, int action);
    // A press ended as a click without being handed to the tree, or a band ended.
    void treeClicked();
    void treeRightClicked(const QPoint& globalPos);

protected:
    // Asked before the control itself changes an item's selected state; false cancels it.
    virtual bool SelectionChanging(const QModelIndex& /*item*/, bool /*select*/) { return true; }
    // Runs before an item expands or collapses, so a host can fill it lazily.
    virtual void ItemExpanding(const QModelIndex& /*item*/) {}
    // What a drag from the tree carries out to other programs, once the dragged item is
    // selected; null (the default) starts no drag.
    [[nodiscard]] virtual QMimeData* DragData() const { return nullptr; }

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    // The tree's own caret moves: TreeSetCaret keeps the old caret's selected state (the
    // control restores it); TreeMovesCaret clears it, as the tree does on keys and when a
    // host selects an item.
    void TreeSetCaret(const QModelIndex& item);
    void TreeMovesCaret(const QModelIndex& item);

private:
    enum class Hit { Nowhere, Indent, Button, Label, RightOfLabel };
    [[nodiscard]] Hit HitTest(const QPoint& pos, const QModelIndex& item) const;
    [[nodiscard]] QModelIndex NextVisible(const QModelIndex& item) const;

    void RawSelect(const QModelIndex& item, bool select);

    void PressSelection(const QModelIndex& item, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers);
    void EndPress(bool released);
    void StartBand(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void MoveBand(const QPoint& pos);
    void ApplyBand();
    void EndBand();

    QPersistentModelIndex anchor_;
    int action_ = ActionUnknown;
    bool settingCaret_ = false; // the control itself is moving the caret
    bool rightButtonDown_ = false;
    Qt::KeyboardModifiers eventModifiers_;
    bool inInputEvent_ = false;

    // A press on an item being tracked until it turns into a click or a drag.
    struct Press {
        bool active = false;
        QPersistentModelIndex item;
        Qt::MouseButton button = Qt::NoButton;
        QPoint pos;
        Qt::KeyboardModifiers modifiers;
        bool wasSelectedOrCaret = false;
    } press_;

    // A rubber band from a press off any item.
    struct Band {
        bool active = false;
        bool started = false;
        Qt::MouseButton button = Qt::NoButton;
        QPoint pressContent; // press point plus the scroll offsets at the press
        QPoint pointer;      // in viewport coordinates
        QRect rect;          // in viewport coordinates, normalised
        Qt::KeyboardModifiers modifiers;
        QList<QPersistentModelIndex> earlier; // selected at the press, with Shift or Ctrl
        QBasicTimer timer;
    } band_;
};

} // namespace quarrow
