/*
 * Shows a ResultTreeModel's flat row list as a tree. The model decides which rows exist and how
 * deep each one is, and this view only draws and takes input. BranchDelegate draws the indentation
 * and expand arrow in the Name column, because Qt's own tree decoration and expansion are switched
 * off. Arrow clicks, double clicks and the Right, Left, +, - and * keys become SetExpanded or
 * ExpandBelow calls on model_. Header clicks keep the sort column and direction here and pass them
 * to the model's SortBy. SetResultModel must be called first; most handlers do nothing while
 * model_ is null.
 */
#include "controls/CTreeListCtrl.h"

#include "views/ResultTreeModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace quarrow {
namespace {

// Paints the Name cells of the flat rows as a tree's: the row's depth in indentation steps,
// the expand arrow of a container that has items in one more step, then the icon and name.
class BranchDelegate : public QStyledItemDelegate {
public:
    explicit BranchDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The arrow and content offsets come from the same depth and step. For example, depth 2
        // and indentation 20 put the arrow at left+40 to left+60 and the icon and name from
        // left+60.
        const int depth = index.data(ResultTreeModel::DepthRole).toInt();
        const int step = view_->indentation();
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        QStyle* style = view_->style();
        // The row's background under the indentation too, as under the rest of the cell.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, view_);
        const auto branch = index.data(ResultTreeModel::BranchRole).toInt();
        if (branch != ResultTreeModel::Leaf) {
            QStyleOption arrow;
            arrow.initFrom(view_);
            arrow.rect = QRect(option.rect.left() + depth * step, option.rect.top(), step,
                               option.rect.height());
            // The arrow takes the row's selected state, so the style can draw it to match a
            // highlighted row.
            arrow.state = QStyle::State_Children | (option.state & QStyle::State_Selected);
            if (branch == ResultTreeModel::Open)
                arrow.state |= QStyle::State_Open;
            style->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, view_);
        }
        QStyleOptionViewItem rest = option;
        // The base paint draws the icon and name only in what is left after the indentation and
        // arrow slot.
        rest.rect.setLeft(option.rect.left() + (depth + 1) * step);
        QStyledItemDelegate::paint(painter, rest, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The width grows by the same (depth + 1) steps that paint uses, so fitting a column to
        // its contents leaves room for the name. A top-level row, for example, gains one step for
        // its arrow slot.
        size.rwidth() +=
            (index.data(ResultTreeModel::DepthRole).toInt() + 1) * view_->indentation();
        return size;
    }

private:
    QTreeView* view_; // not owned: the delegate's parent
};

} // namespace

CTreeListCtrl::CTreeListCtrl(QWidget* parent) : QTreeView(parent) {
    setObjectName("resultTree");
    setUniformRowHeights(true);
    // The rows are a list; the model opens and closes containers, and the arrows are drawn in
    // the Name cells.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    // The delegate is parented to this view and is deleted with it.
    setItemDelegateForColumn(0, new BranchDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(false);
    // Items drag out to other programs as their URLs and paths; nothing drops in.
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    connect(header(), &QHeaderView::sectionClicked, this, &CTreeListCtrl::OnHeaderClicked);
}

void CTreeListCtrl::SetResultModel(ResultTreeModel* model) {
    model_ = model;
    setModel(model);
}

void CTreeListCtrl::ExpandAll() {
    if (model_ != nullptr)
        model_->ExpandAll();
}

void CTreeListCtrl::CollapseAll() {
    if (model_ != nullptr)
        model_->CollapseAll();
}

bool CTreeListCtrl::Arranging() const {
    return model_ != nullptr && model_->Arranging();
}

int CTreeListCtrl::GetColumnCount() const {
    return model_ != nullptr ? model_->columnCount(QModelIndex()) : 0;
}

int CTreeListCtrl::GetColumnWidth(int column) const {
    return column >= 0 && column < GetColumnCount() ? columnWidth(column) : 0;
}

void CTreeListCtrl::OnHeaderClicked(int column) {
    if (model_ == nullptr)
        return;
    // sortColumn_ starts at -1, so the first click on any column sorts ascending. Clicking column
    // 2 twice gives ascending then descending, and clicking column 3 next is ascending again.
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    model_->SortBy(column, sortAscending_);
}

bool CTreeListCtrl::OnArrow(const QModelIndex& item, const QPoint& at) const {
    // A leaf row has no arrow, so a hit on its indentation is not an arrow hit.
    if (model_ == nullptr || !item.isValid() ||
        item.siblingAtColumn(0).data(ResultTreeModel::BranchRole).toInt() == ResultTreeModel::Leaf)
        return false;
    const QRect cell = visualRect(item.siblingAtColumn(0));
    // This uses the same slot the delegate paints the arrow in. With depth 1, indentation 20 and
    // the cell starting at 0, x from 20 to 39 is the arrow. The check against cell.right()
    // excludes an arrow clipped by a narrow column.
    const int left = cell.left() + model_->Depth(item) * indentation();
    return at.x() >= left && at.x() < left + indentation() && at.x() < cell.right();
}

void CTreeListCtrl::Toggle(const QModelIndex& item) {
    model_->SetExpanded(item, !model_->IsExpanded(item));
}

void CTreeListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex item = indexAt(event->position().toPoint());
    // Returning before the base class means an arrow double click neither changes the current row
    // nor emits itemDoubleClicked.
    if (OnArrow(item, event->position().toPoint())) {
        Toggle(item); // the second click of a quick pair on the arrow
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
    if (!item.isValid())
        return;
    // The toggle happens before the signal, so receivers see the row's new open or closed state.
    Toggle(item);
    Q_EMIT itemDoubleClicked(item.siblingAtColumn(0));
}

void CTreeListCtrl::mousePressEvent(QMouseEvent* event) {
    const QModelIndex item = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && OnArrow(item, event->position().toPoint())) {
        Toggle(item); // without making it the current item, as a tree's arrow does
        return;
    }
    // A right press makes the row under the pointer current before the base handling, so the
    // context menu that follows applies to it.
    if (event->button() == Qt::RightButton && item.isValid())
        setCurrentIndex(item);
    QTreeView::mousePressEvent(event);
}

void CTreeListCtrl::keyPressEvent(QKeyEvent* event) {
    const QModelIndex item = currentIndex().siblingAtColumn(0);
    // + and * take Shift on many keyboards.
    if (model_ == nullptr || !item.isValid() ||
        (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)).toInt() != 0) {
        QTreeView::keyPressEvent(event);
        return;
    }
    int key = event->key();
    // In a right-to-left layout the arrow keys are swapped, so Right still opens a container and
    // moves inward.
    if (isRightToLeft() && (key == Qt::Key_Left || key == Qt::Key_Right))
        key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    const bool open = model_->IsExpanded(item);
    // canOpen is true only for a container that is closed now.
    const bool canOpen =
        item.data(ResultTreeModel::BranchRole).toInt() != ResultTreeModel::Leaf && !open;
    switch (key) {
    case Qt::Key_Right:
        if (canOpen)
            model_->SetExpanded(item, true);
        else if (const QModelIndexList children = model_->ChildRows(item); !children.isEmpty())
            setCurrentIndex(children.front());
        break;
    case Qt::Key_Plus:
        model_->SetExpanded(item, true);
        break;
    case Qt::Key_Left:
        if (open)
            model_->SetExpanded(item, false);
        else if (const QModelIndex above = model_->ParentRow(item); above.isValid())
            setCurrentIndex(above);
        break;
    case Qt::Key_Minus:
        model_->SetExpanded(item, false);
        break;
    case Qt::Key_Asterisk:
        model_->ExpandBelow(item);
        break;
    default:
        QTreeView::keyPressEvent(event);
        return;
    }
    // After an expansion or a move to a child or parent row, this keeps the current row on screen.
    scrollTo(currentIndex());
    event->accept();
}

void CTreeListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex item = currentIndex();
        // A keyboard request is dropped unless the current row is also selected.
        if (!item.isValid() || !selectionModel()->isSelected(item))
            return;
        const QRect label = visualRect(item.siblingAtColumn(0));
        Q_EMIT contextMenuRequested(viewport()->mapToGlobal(label.center()));
        return;
    }
    // A mouse request passes on the pointer's global position, even over empty space.
    Q_EMIT contextMenuRequested(event->globalPos());
}

} // namespace quarrow
