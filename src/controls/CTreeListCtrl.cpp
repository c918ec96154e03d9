#include "controls/CTreeListCtrl.h"

#include "views/ResultTreeModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>

namespace quarrow {

CTreeListCtrl::CTreeListCtrl(QWidget* parent) : QTreeView(parent), expandTimer_(new QTimer(this)) {
    expandTimer_->setInterval(0);
    connect(expandTimer_, &QTimer::timeout, this, &CTreeListCtrl::ContinueExpandAll);
    setObjectName("resultTree");
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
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
    // Expanding lays the view out again at once, unless a layout is already due: with one
    // due, the thousands of containers a fast search opens in one refresh are only noted,
    // and a single layout pass shows them all.
    connect(model, &ResultTreeModel::expandRequested, this, [this](const QModelIndex& item) {
        scheduleDelayedItemsLayout();
        expand(item);
    });
}

void CTreeListCtrl::ExpandAll() {
    if (model_ == nullptr)
        return;
    // Every container gets its rows first, then one layout pass expands them all. The rows
    // come in slices that leave the window answering in between.
    expandTimer_->stop();
    if (model_->FetchAll(expandSlice_))
        expandAll();
    else
        expandTimer_->start();
}

void CTreeListCtrl::ContinueExpandAll() {
    if (!model_->FetchAll(expandSlice_, true))
        return; // the timer comes back
    expandTimer_->stop();
    expandAll();
}

void CTreeListCtrl::CollapseAll() {
    expandTimer_->stop();
    collapseAll();
}

bool CTreeListCtrl::Arranging() const {
    return expandTimer_->isActive() || (model_ != nullptr && model_->Sorting());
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
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    model_->SortBy(column, sortAscending_);
}

void CTreeListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndex item = indexAt(event->position().toPoint());
    if (item.isValid())
        Q_EMIT itemDoubleClicked(item.siblingAtColumn(0));
}

void CTreeListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const QModelIndex item = indexAt(event->position().toPoint());
        if (item.isValid())
            setCurrentIndex(item);
    }
    QTreeView::mousePressEvent(event);
}

void CTreeListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex item = currentIndex();
        if (!item.isValid() || !selectionModel()->isSelected(item))
            return;
        const QRect label = visualRect(item.siblingAtColumn(0));
        Q_EMIT contextMenuRequested(viewport()->mapToGlobal(label.center()));
        return;
    }
    Q_EMIT contextMenuRequested(event->globalPos());
}

} // namespace quarrow
