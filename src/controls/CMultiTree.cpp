/*
 * Provides a tree view whose caret and selected states are set by its own code instead of the
 * view's selection commands. selectionCommand returns NoUpdate, and mouse, keyboard and
 * rubber-band input end in SetMultiState, TreeSetCaret or RawSelect. Changes are announced through
 * selectionNotified with the action in action_, which input handlers set for their duration
 * through Scoped, together with the event's modifiers. anchor_ holds where Shift ranges start,
 * while press_ and band_ carry state from a press through moves to the release.
 */
#include "controls/CMultiTree.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

namespace quarrow {
namespace {

// Sets a member for the duration of a handler and restores the previous value after it.
template <typename T> class Scoped {
public:
    // Saves the member's value and sets the new one; the destructor puts the saved value back, so
    // nested handlers unwind in reverse order.
    Scoped(T& member, T value) : member_(member), saved_(member) { member_ = value; }
    ~Scoped() { member_ = saved_; }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    T& member_;
    T saved_;
};

// Only these keys move the caret through the shown rows; Left, Right, plus and minus are handled
// apart as expand and collapse keys.
bool IsNavigationKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End ||
           key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

} // namespace

CMultiTree::CMultiTree(QWidget* parent) : QTreeView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformRowHeights(true);
    setHeaderHidden(true);
    // The one column is as wide as its widest shown item, so that a deep or long name makes
    // the tree scroll sideways instead of being cut.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setRootIsDecorated(true);
    setExpandsOnDoubleClick(false); // double clicks are handled below
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Expansions that do not come through ExpandItem (none of ours) still fill the item.
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& item) { ItemExpanding(item); });
}

// --- Queries ---

bool CMultiTree::IsItemSelected(const QModelIndex& item) const {
    return item.isValid() && selectionModel() != nullptr && selectionModel()->isSelected(item);
}

int CMultiTree::GetMultiState(const QModelIndex& item, int mask) const {
    int state = 0;
    if ((mask & SelectedBit) && IsItemSelected(item))
        state |= SelectedBit;
    if ((mask & CaretBit) && item.isValid() && item == currentIndex())
        state |= CaretBit;
    return state;
}

QModelIndex CMultiTree::FirstRootItem() const {
    return model() != nullptr ? model()->index(0, 0, rootIndex()) : QModelIndex();
}

// indexBelow follows the rows as shown, into expanded items and past collapsed ones, so every loop
// built on it visits only visible items, in display order.
QModelIndex CMultiTree::NextVisible(const QModelIndex& item) const {
    return indexBelow(item);
}

// A linear scan from the first root row; items under collapsed parents are never found.
QModelIndex CMultiTree::FirstSelectedItem() const {
    for (QModelIndex item = FirstRootItem(); item.isValid(); item = NextVisible(item))
        if (IsItemSelected(item))
            return item;
    return {};
}

QModelIndex CMultiTree::NextSelectedItem(const QModelIndex& after) const {
    if (!after.isValid())
        return {};
    for (QModelIndex item = NextVisible(after); item.isValid(); item = NextVisible(item))
        if (IsItemSelected(item))
            return item;
    return {};
}

void CMultiTree::CollectSelection(QList<QPersistentModelIndex>& list) const {
    list.clear();
    for (QModelIndex item = FirstSelectedItem(); item.isValid(); item = NextSelectedItem(item))
        list.append(item);
}

QModelIndex CMultiTree::LastVisibleItem() const {
    QModelIndex last;
    for (QModelIndex item = FirstRootItem(); item.isValid(); item = NextVisible(item))
        last = item;
    return last;
}

Qt::KeyboardModifiers CMultiTree::CurrentModifiers() const {
    // Inside an input handler the event's own modifiers count; outside one, the keyboard's current
    // state does.
    return inInputEvent_ ? eventModifiers_ : QGuiApplication::keyboardModifiers();
}

// --- Changes ---

void CMultiTree::RawSelect(const QModelIndex& item, bool select) {
    // Writes the selection model directly, with no veto and no notification; callers emit
    // selectionNotified themselves.
    selectionModel()->select(item,
                             select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CMultiTree::TreeSetCaret(const QModelIndex& item) {
    const QModelIndex old = currentIndex();
    {
        // settingCaret_ tells currentChanged that this move is the tree's own, so it doesn't
        // select and notify a second time.
        Scoped<bool> guard(settingCaret_, true);
        selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
    }
    RawSelect(item, true);
    Q_EMIT selectionNotified(item, old, action_);
}

void CMultiTree::TreeMovesCaret(const QModelIndex& item) {
    const QModelIndex old = currentIndex();
    // The old caret loses its selected state, so a plain move carries a single selection along.
    if (old.isValid() && old != item)
        RawSelect(old, false);
    TreeSetCaret(item);
}

bool CMultiTree::SetMultiState(const QModelIndex& item, int state, int mask) {
    if (!item.isValid() || selectionModel() == nullptr)
        return false;
    // Returns false for an invalid item, a missing selection model, or a veto from
    // SelectionChanging. A caret move already made by TreeSetCaret stays even when the veto
    // follows.
    const bool wasSelected = IsItemSelected(item);
    const bool wasCaret = item == currentIndex();
    bool change = false;
    bool select = false;
    if ((mask & CaretBit) && (state & CaretBit)) {
        if (!wasCaret) {
            // The tree marks its new caret selected; the old caret keeps its state.
            TreeSetCaret(item);
            // TreeSetCaret just selected the item, so with only CaretBit in mask an item that was
            // unselected is deselected again. For example, mask and state CaretBit on an
            // unselected item leave it an unselected caret.
            if (!(mask & SelectedBit)) {
                change = !wasSelected; // only the caret was to move
                select = false;
            } else if (!(state & SelectedBit)) {
                change = true;
                select = false;
            }
        } else if (mask & SelectedBit) {
            select = (state & SelectedBit) != 0;
            change = select != wasSelected;
        }
    } else if (mask & SelectedBit) {
        select = (state & SelectedBit) != 0;
        change = select != wasSelected;
    }
    if (change) {
        if (!SelectionChanging(item, select))
            return false;
        RawSelect(item, select);
        // The item stands first when it is newly selected, and second, after an invalid index,
        // when it is deselected.
        Q_EMIT selectionNotified(select ? item : QModelIndex(), select ? QModelIndex() : item,
                                 action_);
    }
    return true;
}

void CMultiTree::SelectAllVisible(bool select) {
    SelectAllVisibleExcept(select, {});
}

// Each change goes through SetMultiState, so each can be vetoed and is notified on its own; items
// already in the wanted state are skipped.
void CMultiTree::SelectAllVisibleExcept(bool select, const QModelIndex& except) {
    for (QModelIndex item = FirstRootItem(); item.isValid(); item = NextVisible(item))
        if (item != except && IsItemSelected(item) != select)
            SetMultiState(item, select ? SelectedBit : 0, SelectedBit);
}

// first and last may come in either display order, and the scan starts at whichever it meets
// first. Example with visible rows A to E, first D, last B and exclusive: A is deselected, B, C
// and D are selected, and E is deselected.
void CMultiTree::SelectRange(const QModelIndex& first, const QModelIndex& last, bool exclusive) {
    QModelIndex item = FirstRootItem();
    // Before the range.
    for (; item.isValid() && item != first && item != last; item = NextVisible(item))
        if (exclusive && IsItemSelected(item))
            SetMultiState(item, 0, SelectedBit);
    // With exclusive set, the first loop has by then deselected every visible item that was
    // selected.
    if (!item.isValid())
        return; // neither end is visible
    // The range: from the end met first up to the other one (or the last visible item).
    const QModelIndex otherEnd = first == last ? QModelIndex() : (item == first ? last : first);
    const bool single = first == last;
    for (; item.isValid(); item = NextVisible(item)) {
        if (!IsItemSelected(item))
            SetMultiState(item, SelectedBit, SelectedBit);
        if (single || item == otherEnd) {
            // Steps past the closing end, so the loop after the range starts on the next row.
            item = NextVisible(item);
            break;
        }
    }
    // After the range.
    for (; item.isValid(); item = NextVisible(item))
        if (exclusive && IsItemSelected(item))
            SetMultiState(item, 0, SelectedBit);
}

void CMultiTree::ExpandItem(const QModelIndex& item) {
    if (item.isValid() && !isExpanded(item)) {
        // ItemExpanding runs before the view changes the item, so the item can be filled before
        // its children show.
        ItemExpanding(item);
        expand(item);
    }
}

void CMultiTree::CollapseItem(const QModelIndex& item) {
    if (item.isValid() && isExpanded(item)) {
        ItemExpanding(item);
        collapse(item);
    }
}

void CMultiTree::ToggleItem(const QModelIndex& item) {
    if (isExpanded(item))
        CollapseItem(item);
    else
        ExpandItem(item);
}

// --- Qt's own behaviour, corrected ---

QItemSelectionModel::SelectionFlags CMultiTree::selectionCommand(const QModelIndex& /*index*/,
                                                                 const QEvent* /*event*/) const {
    return QItemSelectionModel::NoUpdate; // every selected state goes through SetMultiState
}

void CMultiTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    // Every change of the current index lands here, including the tree's own; settingCaret_ marks
    // those from TreeSetCaret and focusInEvent, which are already handled.
    if (settingCaret_ || !current.isValid())
        return;
    // The view moved its caret by itself (type-ahead, Left/Right): behave as a tree does.
    if (previous.isValid())
        RawSelect(previous, false);
    RawSelect(current, true);
    Q_EMIT selectionNotified(current, previous, action_);
}

CMultiTree::Hit CMultiTree::HitTest(const QPoint& pos, const QModelIndex& item) const {
    if (!item.isValid())
        return Hit::Nowhere;
    // Splits the row by x. Up to one indentation left of the item's rect is the expand button when
    // the item has children, and further left is the indent. The label spans the icon (16 pixels
    // when no icon size is set), 8 pixels and the text width. For example, with left 40, icon 16
    // and text 50 wide, x up to 114 is Label and beyond it RightOfLabel.
    const QRect rect = visualRect(item);
    if (pos.x() < rect.left()) {
        if (pos.x() >= rect.left() - indentation() && model()->hasChildren(item))
            return Hit::Button;
        return Hit::Indent;
    }
    const int icon = iconSize().isValid() ? iconSize().width() : 16;
    const int labelRight = rect.left() + icon + 8 +
                           fontMetrics().horizontalAdvance(item.data(Qt::DisplayRole).toString());
    return pos.x() > labelRight ? Hit::RightOfLabel : Hit::Label;
}

// --- Mouse ---

bool CMultiTree::event(QEvent* event) {
    // Escape during a band belongs to the band, not to a window shortcut.
    if (event->type() == QEvent::ShortcutOverride && band_.active &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override sends Escape to keyPressEvent as a key press, where it ends the
        // band.
        event->accept();
        return true;
    }
    return QTreeView::event(event);
}

void CMultiTree::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton) {
        event->ignore();
        return;
    }
    // These guards last through StartBand, ToggleItem and PressSelection below, and restore the
    // previous values when the handler returns.
    Scoped<int> action(action_, ActionMouse);
    Scoped<bool> input(inInputEvent_, true);
    Scoped<Qt::KeyboardModifiers> modifiers(eventModifiers_, event->modifiers());
    Scoped<bool> right(rightButtonDown_, (event->buttons() & Qt::RightButton) != 0);
    const QPoint pos = event->position().toPoint();
    const QModelIndex item = indexAt(pos);
    // Empty space, the indent and the space right of a label start a rubber band, and the expand
    // button toggles at once; only a press on a label is recorded in press_.
    switch (HitTest(pos, item)) {
    case Hit::Nowhere:
    case Hit::Indent:
    case Hit::RightOfLabel:
        StartBand(pos, button, event->modifiers());
        return;
    case Hit::Button:
        ToggleItem(item);
        return;
    case Hit::Label:
        break;
    }
    press_.active = true;
    press_.item = item;
    press_.button = button;
    press_.pos = pos;
    press_.modifiers = event->modifiers();
    // Lets the release tell a click on an item that was already selected or the caret, which sends
    // no click notification.
    press_.wasSelectedOrCaret = IsItemSelected(item) || item == currentIndex();
    PressSelection(item, button, event->modifiers());
}

void CMultiTree::PressSelection(const QModelIndex& item, Qt::MouseButton button,
                                Qt::KeyboardModifiers modifiers) {
    if (button == Qt::RightButton)
        return; // neither the caret nor any selected state changes
    // A plain press on an unselected item clears the others and makes it the selected caret at
    // once. On a selected item the others stay until the release, so a drag can carry them all.
    // Shift selects from the anchor (the caret when none is set), keeping other selections only
    // with Ctrl.
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (shift) {
        if (!anchor_.isValid())
            anchor_ = currentIndex();
        SelectRange(anchor_, item, !ctrl);
        SetMultiState(item, CaretBit, CaretBit);
    } else if (!ctrl) {
        if (!IsItemSelected(item))
            SelectAllVisibleExcept(false, item);
        SetMultiState(item, CaretBit | SelectedBit, CaretBit | SelectedBit);
        anchor_ = QModelIndex();
    } else {
        anchor_ = QModelIndex(); // the toggle comes at the release
    }
}

void CMultiTree::mouseMoveEvent(QMouseEvent* event) {
    Scoped<int> action(action_, ActionMouse);
    Scoped<bool> input(inInputEvent_, true);
    Scoped<Qt::KeyboardModifiers> modifiers(eventModifiers_, event->modifiers());
    const QPoint pos = event->position().toPoint();
    if (band_.active) {
        MoveBand(pos);
        return;
    }
    if (!press_.active)
        return;
    // Each axis must stay within the system drag distance; leaving it on either one starts a drag.
    const int distance = QApplication::startDragDistance();
    if (std::abs(pos.x() - press_.pos.x()) <= distance &&
        std::abs(pos.y() - press_.pos.y()) <= distance)
        return;
    // A drag: the item becomes the caret and selected; the other items keep their state.
    // The selected items go out to other programs (DragData); nothing drops in here.
    press_.active = false;
    // press_ was cleared above, so the release that ends this drag returns early.
    if (!press_.item.isValid())
        return;
    SetMultiState(press_.item, CaretBit | SelectedBit, CaretBit | SelectedBit);
    if (QMimeData* carried = DragData()) {
        auto* drag = new QDrag(this);
        drag->setMimeData(carried);
        // exec runs a nested event loop until the drop ends; only copying is offered.
        drag->exec(Qt::CopyAction);
    }
}

void CMultiTree::mouseReleaseEvent(QMouseEvent* event) {
    Scoped<int> action(action_, ActionMouse);
    Scoped<bool> input(inInputEvent_, true);
    Scoped<Qt::KeyboardModifiers> modifiers(eventModifiers_, event->modifiers());
    // Counts the released button too, since event->buttons() no longer includes it on release.
    Scoped<bool> right(rightButtonDown_, event->button() == Qt::RightButton ||
                                             (event->buttons() & Qt::RightButton) != 0);
    if (band_.active) {
        // Only the button that started the band ends it; releases of other buttons are swallowed.
        if (event->button() == band_.button)
            EndBand();
        return;
    }
    if (!press_.active || event->button() != press_.button)
        return;
    press_.active = false;
    const QModelIndex item = press_.item;
    const bool shift = press_.modifiers & Qt::ShiftModifier;
    const bool ctrl = press_.modifiers & Qt::ControlModifier;
    // A left click without Shift is settled here, since Shift was handled on the press. Ctrl
    // toggles the item's selected state and makes it the caret, while a plain click leaves it the
    // only selected item.
    if (item.isValid() && press_.button == Qt::LeftButton && !shift) {
        if (ctrl) {
            SetMultiState(item, CaretBit | (IsItemSelected(item) ? 0 : SelectedBit),
                          CaretBit | SelectedBit);
        } else {
            SelectAllVisibleExcept(false, item);
            SetMultiState(item, CaretBit | SelectedBit, CaretBit | SelectedBit);
        }
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (press_.button == Qt::LeftButton && !shift && !ctrl && press_.wasSelectedOrCaret)
        return; // the tree's own click on its caret: nothing changes, no click notification
    if (press_.button == Qt::LeftButton)
        Q_EMIT treeClicked();
    else
        Q_EMIT treeRightClicked(event->globalPosition().toPoint());
}

void CMultiTree::mouseDoubleClickEvent(QMouseEvent* event) {
    // The tree's own double click toggles the item's expansion.
    const QPoint pos = event->position().toPoint();
    // The second press of a double click arrives here rather than at mousePressEvent, so press_
    // stays inactive and the release that follows changes nothing.
    const QModelIndex item = indexAt(pos);
    if (event->button() == Qt::LeftButton && HitTest(pos, item) == Hit::Label)
        ToggleItem(item);
}

// --- Rubber band ---

void CMultiTree::StartBand(const QPoint& pos, Qt::MouseButton button,
                           Qt::KeyboardModifiers modifiers) {
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    band_.active = true;
    band_.started = false;
    band_.button = button;
    band_.modifiers = modifiers;
    band_.earlier.clear();
    // With Shift or Ctrl the selection at the press is saved in earlier, so the band adds to it or
    // toggles against it.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
        CollectSelection(band_.earlier);
    // Stored in content coordinates (viewport point plus scroll offsets), so the press stays on
    // its row while the band scrolls. For example, y 100 at offset 40 is kept as 140 and maps back
    // to y 50 at offset 90.
    band_.pressContent = pos + QPoint(horizontalOffset(), verticalOffset());
    band_.pointer = pos;
    // The 75 ms timer keeps the view scrolling while the pointer rests outside the viewport.
    band_.timer.start(75, this);
}

void CMultiTree::MoveBand(const QPoint& pos) {
    band_.pointer = pos;
    // Until the pointer leaves the drag distance the band is only a click; when it starts, a band
    // without Shift or Ctrl clears the selection first.
    if (!band_.started) {
        const QPoint press = band_.pressContent - QPoint(horizontalOffset(), verticalOffset());
        const int distance = QApplication::startDragDistance();
        if (std::abs(pos.x() - press.x()) <= distance && std::abs(pos.y() - press.y()) <= distance)
            return;
        band_.started = true;
        if (!(band_.modifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
            SelectAllVisible(false);
    }
    // Scroll while the pointer is outside the viewport.
    const QRect area = viewport()->rect();
    // One step per move or timer tick, on each axis the pointer has left.
    if (pos.y() < area.top())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (pos.y() >= area.bottom())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (pos.x() < area.left())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (pos.x() >= area.right())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const QPoint press = band_.pressContent - QPoint(horizontalOffset(), verticalOffset());
    band_.rect = QRect(press, pos).normalized();
    ApplyBand();
    viewport()->update();
}

void CMultiTree::ApplyBand() {
    // ApplyBand is reached from input handlers and also from timerEvent outside them, so it sets
    // the mouse action itself.
    Scoped<int> action(action_, ActionMouse);
    const bool shift = band_.modifiers & Qt::ShiftModifier;
    const bool ctrl = band_.modifiers & Qt::ControlModifier;
    const int width = viewport()->width();
    // Recomputes every visible row on each call. Hit rows that are unselected and not in earlier
    // become selected; with Ctrl, hit rows in earlier are deselected; with Shift, they leave
    // earlier and stay selected, so afterwards they are dropped like any other row. Rows that are
    // not hit are selected again if in earlier, and all others are deselected.
    for (QModelIndex item = FirstRootItem(); item.isValid(); item = NextVisible(item)) {
        const QRect cell = visualRect(item);
        // A row counts as hit over the whole viewport width, or the item's width when wider, not
        // just over its label.
        const QRect row(0, cell.top(), std::max(width, cell.right() + 1), cell.height());
        const int inList = band_.earlier.indexOf(QPersistentModelIndex(item));
        const bool selected = IsItemSelected(item);
        if (row.intersects(band_.rect)) {
            if (!selected && inList < 0)
                SetMultiState(item, SelectedBit, SelectedBit);
            else if (ctrl && inList >= 0)
                SetMultiState(item, 0, SelectedBit);
            else if (shift && inList >= 0)
                band_.earlier.removeAt(inList); // stays selected for now
        } else {
            if (inList >= 0)
                SetMultiState(item, SelectedBit, SelectedBit);
            else if (selected)
                SetMultiState(item, 0, SelectedBit);
        }
    }
}

void CMultiTree::EndBand() {
    band_.timer.stop();
    band_.active = false;
    const bool plain = !(band_.modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
    // A band that never started changes nothing when Shift or Ctrl is held; either way a click is
    // notified.
    if (band_.started)
        viewport()->update();
    else if (plain)
        SelectAllVisible(false); // a plain click on empty space clears the selection
    band_.started = false;
    band_.earlier.clear();
    if (band_.button == Qt::LeftButton)
        Q_EMIT treeClicked();
    else
        Q_EMIT treeRightClicked(QCursor::pos());
    // The next Shift range starts at the first visible selected item, or nowhere when none is
    // selected.
    anchor_ = FirstSelectedItem();
}

void CMultiTree::timerEvent(QTimerEvent* event) {
    // Other timers, the view's own among them, go to the base class.
    if (event->timerId() != band_.timer.timerId()) {
        QTreeView::timerEvent(event);
        return;
    }
    const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    if (band_.started && !viewport()->rect().contains(pos))
        MoveBand(pos); // keeps scrolling while the pointer stays outside
}

void CMultiTree::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (band_.active && band_.started) {
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        // Shrunk by one pixel on the right and bottom, so the 1-pixel outline lies inside the
        // band's rect.
        painter.drawRect(band_.rect.adjusted(0, 0, -1, -1));
    }
}

// --- Keyboard ---

void CMultiTree::keyPressEvent(QKeyEvent* event) {
    Scoped<int> action(action_, ActionKeyboard);
    Scoped<bool> input(inInputEvent_, true);
    Scoped<Qt::KeyboardModifiers> modifiers(eventModifiers_, event->modifiers());
    const int key = event->key();
    // While a band is active every key is consumed; Escape clears the selection and ends the band,
    // which still notifies a click.
    if (band_.active) {
        if (key == Qt::Key_Escape) {
            SelectAllVisible(false);
            EndBand();
        }
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool navigation = IsNavigationKey(key);
    const bool space = key == Qt::Key_Space;
    const QModelIndex caret = currentIndex();

    // Before the tree's own handling.
    if (space && caret.isValid()) {
        if (ctrl)
            SetMultiState(caret, IsItemSelected(caret) ? 0 : SelectedBit, SelectedBit);
        else if (!IsItemSelected(caret))
            SetMultiState(caret, SelectedBit, SelectedBit);
        if (shift && !anchor_.isValid())
            anchor_ = caret;
    }
    // A plain navigation key drops the anchor and clears every selection, leaving the move below
    // to select the new caret. With Shift or Ctrl the anchor falls back to the caret when unset.
    if (navigation) {
        if (!anchor_.isValid())
            anchor_ = caret;
        if (!shift && !ctrl) {
            anchor_ = QModelIndex();
            SelectAllVisible(false);
        }
    }

    // The tree's own handling.
    if (navigation) {
        if (ctrl) {
            // With Ctrl the tree scrolls instead of moving its caret.
            QScrollBar* bar = verticalScrollBar();
            switch (key) {
            case Qt::Key_Up:
                bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
                break;
            case Qt::Key_Down:
                bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                break;
            case Qt::Key_PageUp:
                bar->triggerAction(QAbstractSlider::SliderPageStepSub);
                break;
            case Qt::Key_PageDown:
                bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                break;
            case Qt::Key_Home:
                bar->triggerAction(QAbstractSlider::SliderToMinimum);
                break;
            default:
                bar->triggerAction(QAbstractSlider::SliderToMaximum);
                break;
            }
        } else {
            CursorAction move = MoveDown;
            switch (key) {
            case Qt::Key_Up:
                move = MoveUp;
                break;
            case Qt::Key_Down:
                move = MoveDown;
                break;
            case Qt::Key_Home:
                move = MoveHome;
                break;
            case Qt::Key_End:
                move = MoveEnd;
                break;
            case Qt::Key_PageUp:
                move = MovePageUp;
                break;
            default:
                move = MovePageDown;
                break;
            }
            // Without a caret, any of these keys makes the first root row the caret.
            const QModelIndex next =
                caret.isValid() ? moveCursor(move, Qt::NoModifier) : FirstRootItem();
            if (next.isValid() && next != caret) {
                // TreeMovesCaret deselects the old caret, so after a plain key the new caret is
                // the only selected row.
                TreeMovesCaret(next);
                scrollTo(next);
            }
        }
    } else if (key == Qt::Key_Right || key == Qt::Key_Plus) {
        // Right or + expands a collapsed parent, and Right on an expanded parent moves to its
        // first child; + on an expanded item does nothing.
        if (caret.isValid()) {
            if (!isExpanded(caret) && model()->hasChildren(caret))
                ExpandItem(caret);
            else if (key == Qt::Key_Right && isExpanded(caret) && model()->hasChildren(caret))
                TreeMovesCaret(model()->index(0, 0, caret));
        }
    } else if (key == Qt::Key_Left || key == Qt::Key_Minus) {
        // Left or - collapses an expanded item. Left on a collapsed item moves to its parent, and
        // a top-level row, whose parent is invalid, stays.
        if (caret.isValid()) {
            if (isExpanded(caret))
                CollapseItem(caret);
            else if (key == Qt::Key_Left && caret.parent().isValid())
                TreeMovesCaret(caret.parent());
        }
    } else if (key == Qt::Key_Asterisk) {
        // Expanding a whole subtree would list every folder below it: not offered.
    } else if (!space) {
        QTreeView::keyPressEvent(event); // type-ahead and the rest
    }

    // After it.
    if ((space || navigation) && caret.isValid()) {
        // With Shift, the range from the anchor to where the caret now is becomes the whole
        // selection. With Ctrl, the view only scrolled, so the caret moves one row or to an end
        // with every selected state kept; page keys and Space leave it. Plain, a caret that could
        // not move is selected again.
        const QModelIndex now = currentIndex();
        if (shift) {
            SelectRange(anchor_, now, true);
        } else if (ctrl) {
            QModelIndex next;
            if (key == Qt::Key_Up)
                next = indexAbove(now);
            else if (key == Qt::Key_Down)
                next = NextVisible(now);
            else if (key == Qt::Key_Home)
                next = FirstRootItem();
            else if (key == Qt::Key_End)
                next = LastVisibleItem();
            if (next.isValid()) {
                SetMultiState(next, CaretBit, CaretBit);
                scrollTo(next);
            }
        } else if (now == caret && !IsItemSelected(now)) {
            SetMultiState(now, SelectedBit, SelectedBit);
        }
    }
}

void CMultiTree::focusInEvent(QFocusEvent* event) {
    // The view would make its first item current on focus; a tree has no caret until the
    // user or the program gives it one.
    const QModelIndex before = currentIndex();
    // The guard keeps currentChanged from selecting and notifying whatever the view makes current
    // here, and that index is then cleared again.
    Scoped<bool> guard(settingCaret_, true);
    QTreeView::focusInEvent(event);
    if (!before.isValid() && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    viewport()->update();
}

void CMultiTree::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

} // namespace quarrow
