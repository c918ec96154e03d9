/*
 * The right pane shows the children of one node as rows, in either a details tree or an icon/list
 * view; both views share one model and one selection model, and a stack shows one of them.
 * ShowNode copies the node and clears the rows, then starts a background listing tagged with a
 * generation number. ShowRows sorts the rows that arrive and fills the model with them, and a
 * listing whose generation is no longer current is dropped. Column widths, the view mode and a
 * sort column and direction for each layout are read from the profile's "UI" group on construction
 * and written back on destruction. Keys, viewport resizes and context-menu requests from both
 * views pass through eventFilter, while opening a container is handed to the frame through
 * rowOpened.
 */
#include "views/CQuarrowView.h"

#include "resources/TextCompare.h"
#include "session/DesktopSession.h"
#include "session/FailureMessage.h"
#include "session/ItemActions.h"
#include "session/ProfileSettings.h"
#include "session/QtText.h"
#include "views/ColumnFit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStackedLayout>
#include <QTreeView>
#include <algorithm>

namespace quarrow {
namespace {

// The kinds whose rows get a context menu; ShowContextMenu opens nothing for a row of any other
// kind.
bool HasContextMenu(NodeKind kind) {
    return kind == NodeKind::Drive || kind == NodeKind::NetDirectory ||
           kind == NodeKind::NetShare || kind == NodeKind::Directory || kind == NodeKind::File;
}

} // namespace

// The model, layout, both views and the menu all have this widget as their Qt parent, so they are
// deleted with it.
CQuarrowView::CQuarrowView(DesktopSession& session, std::shared_ptr<CQuarrowDoc> document,
                           QWidget* parent)
    : QWidget(parent), session_(session), document_(std::move(document)),
      model_(new ResourceListModel(this)), stack_(new QStackedLayout(this)),
      details_(new QTreeView(this)), icons_(new QListView(this)), menu_(new QMenu(this)) {
    setObjectName("rightView");
    details_->setObjectName("rightDetails");
    icons_->setObjectName("rightIcons");
    menu_->setObjectName("rightContextMenu");

    details_->setRootIsDecorated(false);
    details_->setUniformRowHeights(true);
    details_->setItemsExpandable(false);
    details_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details_->setAllColumnsShowFocus(true);
    details_->setModel(model_);
    details_->header()->setSectionsClickable(true);
    details_->header()->setSortIndicatorShown(true);
    details_->header()->setStretchLastSection(false);
    details_->header()->setMinimumSectionSize(1); // a stored width of 0 shows as 1 pixel
    icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    icons_->setModel(model_);
    // Because of this, SelectRowByName, Relist and OpenSelectedRow read details_' selection model
    // whichever view is showing.
    icons_->setSelectionModel(details_->selectionModel()); // one selection for both
    icons_->setUniformItemSizes(true);
    icons_->setResizeMode(QListView::Adjust);
    stack_->addWidget(details_);
    stack_->addWidget(icons_);

    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(icons_)}) {
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
            // NodeAt can give null, and then no signal goes out.
            if (ResourceNode* node = model_->NodeAt(index.row()))
                Q_EMIT rowClicked(node);
        });
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex&) { OpenSelectedRow(); });
        // The viewport receives the context-menu requests and the resize that eventFilter refits
        // columns on; key presses go to the view itself.
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this); // Escape
        // Rows drag out to other programs as their URLs and paths; nothing drops in.
        view->setDragDropMode(QAbstractItemView::DragOnly);
        view->setDefaultDropAction(Qt::CopyAction);
    }
    connect(details_->header(), &QHeaderView::sectionClicked, this, &CQuarrowView::OnColumnClick);
    connect(details_->header(), &QHeaderView::sectionResized, this, [this] {
        // Resizes made by ApplyColumnWidths and FitColumns also emit sectionResized; their guard
        // flag keeps those from ending automatic fitting, so only a drag by the user does.
        if (!sizingColumns_)
            fitColumns_ = false; // the user's widths from now on
    });

    // ReadSettings must come first, because SetControlMode uses the viewMode_ it reads.
    ReadSettings();
    SetControlMode(viewMode_);
}

CQuarrowView::~CQuarrowView() {
    // Widths are read from the header only in details mode; in other modes columnWidths_ already
    // holds them from OnViewModeChanged.
    if (controlMode_ == Details)
        StoreColumnWidths();
    WriteSettings();
}

// --- Settings ---

void CQuarrowView::ReadSettings() {
    const std::unique_ptr<QSettings> settings = OpenProfile();
    settings->beginGroup("UI");
    // With no widths stored yet, the rows shown size the columns.
    fitColumns_ = true;
    for (size_t i = 0; i < columnWidths_.size(); ++i) {
        const QString key = QString("ColumnFile%1").arg(i);
        // A single stored ColumnFile key is enough to turn fitting off, and any column without a
        // key then gets 100.
        fitColumns_ = fitColumns_ && !settings->contains(key);
        columnWidths_[i] = ProfileInt(*settings, key, 100);
    }
    viewMode_ = ProfileInt(*settings, "RightPaneStyle", Details);
    // Sorting is kept per layout: the keys ending in 0 belong to container listings and those
    // ending in 1 to folder listings, matching ShowNode's choice of sort_.
    containerSort_.column = ProfileInt(*settings, "ColumnSort0", 0);
    containerSort_.ascending = ProfileInt(*settings, "ColumnSortAscending0", 1) != 0;
    folderSort_.column = ProfileInt(*settings, "ColumnSort1", 0);
    folderSort_.ascending = ProfileInt(*settings, "ColumnSortAscending1", 1) != 0;
    settings->endGroup();
}

void CQuarrowView::WriteSettings() const {
    const std::unique_ptr<QSettings> settings = OpenProfile();
    settings->beginGroup("UI");
    for (size_t i = 0; i < columnWidths_.size(); ++i)
        settings->setValue(QString("ColumnFile%1").arg(i), columnWidths_[i]);
    settings->setValue("RightPaneStyle", viewMode_);
    settings->setValue("ColumnSort0", containerSort_.column);
    settings->setValue("ColumnSortAscending0", containerSort_.ascending ? 1 : 0);
    settings->setValue("ColumnSort1", folderSort_.column);
    settings->setValue("ColumnSortAscending1", folderSort_.ascending ? 1 : 0);
    settings->endGroup();
    // Runs from the destructor, so the values are written out now.
    settings->sync();
}

void CQuarrowView::StoreColumnWidths() {
    // The current layout may have fewer columns than there are stored slots; only those present
    // are read, and the rest keep their earlier widths.
    const int count =
        std::min<int>(model_->columnCount({}), static_cast<int>(columnWidths_.size()));
    for (int i = 0; i < count; ++i)
        columnWidths_[static_cast<size_t>(i)] = details_->header()->sectionSize(i);
}

void CQuarrowView::ApplyColumnWidths() {
    if (fitColumns_) {
        FitColumns();
        return;
    }
    // sizingColumns_ stays true until this method returns, so the sectionResized handler leaves
    // fitColumns_ alone.
    const QScopedValueRollback sizing(sizingColumns_, true);
    const int count =
        std::min<int>(model_->columnCount({}), static_cast<int>(columnWidths_.size()));
    for (int i = 0; i < count; ++i)
        details_->header()->resizeSection(i, std::max(1, columnWidths_[static_cast<size_t>(i)]));
}

void CQuarrowView::FitColumns() {
    if (!model_->Message().isEmpty())
        return; // one text in the first column, no rows to fit
    const QScopedValueRollback sizing(sizingColumns_, true);
    QHeaderView* header = details_->header();
    const int pane = details_->viewport()->width();
    // A long comment or type takes half the pane at most; headings, sizes and times are
    // always whole.
    const int limit = std::max(100, pane / 2);
    // Columns 1 onward are sized first, and the name column takes whatever is left of the pane.
    const bool folder = model_->Layout() == ListLayout::Folder;
    int others = 0;
    // The view's own fit: the widest of the heading and the texts of the rows shown.
    const auto contents = [this, header](int column) {
        details_->resizeColumnToContents(column);
        return header->sectionSize(column);
    };
    for (int i = 1; i < model_->columnCount({}); ++i) {
        // The fitted width is capped at the larger of the limit and the header's hint: with a
        // 600-pixel pane the limit is 300, so a 900-pixel comment column gets 300.
        int width = std::min(contents(i), std::max(limit, header->sectionSizeHint(i)));
        // In a folder listing, columns 1 and 3 are at least as wide as CellWidth measures for
        // WidestSizeText and WidestTimeText, whatever rows are shown.
        if (folder && i == 1)
            width = std::max(width, CellWidth(*details_, WidestSizeText()));
        if (folder && i == 3)
            width = std::max(width, CellWidth(*details_, WidestTimeText()));
        header->resizeSection(i, width);
        others += width;
    }
    const int names = std::min(contents(0), std::max(limit, header->sectionSizeHint(0)));
    // For example, an 800-pixel pane with others totalling 500 and names fitting in 250 gives
    // column 0 a width of max(250, 300) = 300.
    header->resizeSection(0, std::max(names, pane - others));
    // Keeps the fitted widths so that a mode switch or the destructor stores them.
    StoreColumnWidths();
}

void CQuarrowView::ShowSortIndicator() {
    // sort_ stays null until a node with a list layout has been shown.
    if (sort_ != nullptr)
        details_->header()->setSortIndicator(sort_->column, sort_->ascending ? Qt::AscendingOrder
                                                                             : Qt::DescendingOrder);
}

// --- Listing ---

QAbstractItemView* CQuarrowView::CurrentView() const {
    return controlMode_ == Details ? static_cast<QAbstractItemView*>(details_) : icons_;
}

void CQuarrowView::ListChildren(const ResourceNode* node, const QModelIndex& treeItem) {
    ShowNode(node, treeItem, QString());
}

void CQuarrowView::ShowNode(const ResourceNode* node, const QModelIndex& treeItem,
                            const QString& failure) {
    // A null node lists the last listed node again (Relist, OnViewModeChanged); if nothing has
    // been listed yet, nothing happens.
    const ResourceNode* source = node != nullptr ? node : lastListed_.get();
    if (source == nullptr)
        return;
    auto listed = std::make_unique<ResourceNode>(*source);
    listed->parent = nullptr; // the copy never reaches back into the tree's nodes
    if (node != nullptr)
        listedTreeItem_ = treeItem; // listed again: the same item

    // Widths are stored only while rows are shown; with a message shown, the header's widths are
    // not the user's.
    if (controlMode_ == Details && model_->Message().isEmpty())
        StoreColumnWidths();
    // ShowRows points each row's parent at lastListed_, so the old rows must go before the old
    // copy is freed on the next line.
    model_->Reset(ListLayout::None, {}); // the old rows (children of the old copy) go first
    lastListed_ = std::move(listed);
    // The check passed to ListInBackground compares the captured number with generation_: if
    // listing A gets 5 and node B is shown next (6), A's outcome is dropped.
    const uint64_t generation = ++generation_; // a listing still under way is dropped
    busy_ = false;
    selectWhenListed_.clear();

    const ListLayout layout = LayoutFor(lastListed_->kind);
    if (layout != ListLayout::None) {
        sort_ = layout == ListLayout::Container ? &containerSort_ : &folderSort_;
        // Folders list directories and files; containers list directories only.
        const uint32_t mode =
            layout == ListLayout::Folder ? (ListDirectories | ListFiles) : ListDirectories;
        model_->Reset(layout, {});
        if (controlMode_ == Details)
            ApplyColumnWidths();
        // When ShowFailure passes a reason, no listing starts and the reason is shown as the
        // message.
        busy_ = failure.isEmpty();
        model_->ShowMessage(busy_ ? tr("Listing…") : failure);
        if (busy_)
            session_.ListInBackground(
                document_, *lastListed_, mode, this,
                [this, generation] { return generation == generation_; },
                [this, layout](ListingOutcome outcome) { ShowRows(layout, std::move(outcome)); });
    }
    // Runs on every path, including a node kind with no layout, which leaves the model empty.
    ShowBusyCursor();
    Q_EMIT titleChanged(ToQString(lastListed_->path));
}

void CQuarrowView::ShowRows(ListLayout layout, ListingOutcome outcome) {
    busy_ = false;
    ShowBusyCursor();
    std::vector<std::unique_ptr<ResourceNode>>& rows = outcome.listing.children;
    // The rows hang below the view's own copy of the node, not below the tree's node.
    for (auto& row : rows)
        row->parent = lastListed_.get();
    // Sorted before they are shown: one reset, no reordering afterwards.
    std::stable_sort(rows.begin(), rows.end(), [this](const auto& a, const auto& b) {
        return CompareItems(*a, *b, sort_->column, sort_->ascending) < 0;
    });
    const bool failed = outcome.listing.error != 0;
    const QString reason = failed ? FailureMessage(outcome.listing.error,
                                                   lastListed_ ? lastListed_->path : std::string(),
                                                   document_->Network().TimeoutSeconds())
                                  : QString();
    // A failure with some rows still shows those rows; the reason then reaches only the status
    // message.
    if (failed && rows.empty()) {
        model_->ShowMessage(reason); // never an empty list
    } else {
        model_->Reset(layout, std::move(rows));
        if (controlMode_ == Details)
            ApplyColumnWidths();
    }
    ShowSortIndicator();
    if (failed)
        Q_EMIT statusMessage(reason);
    // A name asked for through SelectRowWhenListed during the listing is selected now that the
    // rows are in, and cleared whether or not it was found.
    if (!selectWhenListed_.empty()) {
        SelectRowByName(selectWhenListed_);
        selectWhenListed_.clear();
    }
}

void CQuarrowView::ShowFailure(const ResourceNode& node, const QString& reason) {
    ShowNode(&node, QModelIndex(), reason);
}

bool CQuarrowView::CancelListing() {
    // Returns false when nothing is under way, so eventFilter lets Escape go on to the view.
    if (!busy_)
        return false;
    // Moving the generation on makes the running listing's check fail when its outcome arrives.
    ++generation_;
    busy_ = false;
    selectWhenListed_.clear();
    ShowBusyCursor();
    model_->ShowMessage(tr("Listing cancelled"));
    return true;
}

void CQuarrowView::ShowBusyCursor() {
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(icons_)}) {
        if (busy_)
            view->viewport()->setCursor(Qt::BusyCursor);
        else
            view->viewport()->unsetCursor();
    }
}

void CQuarrowView::OnColumnClick(int column) {
    if (sort_ == nullptr)
        return;
    // Clicking the sorted column flips the direction, while another column keeps it: sorted
    // ascending by 0, a click on 0 gives descending, and a click on 2 then sorts by 2 descending.
    if (column == sort_->column)
        sort_->ascending = !sort_->ascending;
    // SortRows runs before sort_->column is updated.
    model_->SortRows(column, sort_->ascending);
    sort_->column = column;
    ShowSortIndicator();
}

// --- Modes ---

void CQuarrowView::SetControlMode(int mode) {
    // Any value outside Details..List, such as an unknown stored mode, becomes LargeIcons.
    if (mode < Details || mode > List)
        mode = LargeIcons; // an unknown stored mode shows large icons
    controlMode_ = mode;
    // Details mode leaves icons_ configured as it was.
    if (mode == Details) {
        stack_->setCurrentWidget(details_);
        return;
    }
    icons_->setViewMode(mode == LargeIcons ? QListView::IconMode : QListView::ListMode);
    icons_->setIconSize(mode == LargeIcons ? QSize(32, 32) : QSize(16, 16));
    icons_->setFlow(mode == List ? QListView::TopToBottom : QListView::LeftToRight);
    icons_->setWrapping(true);
    icons_->setMovement(QListView::Static);
    icons_->setDragEnabled(true); // a static list turns dragging off: rows still drag out
    // Large icons leave room for labels on two lines below the icon.
    const int labelLines = 2 * icons_->fontMetrics().lineSpacing();
    // Large icons use a fixed grid 96 pixels wide, tall enough for the 32-pixel icon, two label
    // lines and 10 pixels.
    icons_->setGridSize(mode == LargeIcons ? QSize(96, 32 + labelLines + 10) : QSize());
    icons_->setWordWrap(mode == LargeIcons);
    // Uniform sizes take every item's size from the first one's: a short first label would keep
    // every other on one line.
    icons_->setUniformItemSizes(mode != LargeIcons);
    stack_->setCurrentWidget(icons_);
}

void CQuarrowView::OnViewModeChanged(int oldMode, int newMode) {
    viewMode_ = newMode;
    if (oldMode == Details && newMode != Details)
        StoreColumnWidths(); // as they were in details mode
    if (newMode == Details && oldMode != Details)
        ListChildren(nullptr); // lists the last node again, with the columns
}

void CQuarrowView::ArrangeIcons() {
    // Only the icon modes are re-laid out; list and details modes are left alone.
    if (controlMode_ == LargeIcons || controlMode_ == SmallIcons)
        icons_->doItemsLayout();
}

// --- Rows ---

void CQuarrowView::SelectRowWhenListed(const std::string& name) {
    // While busy, ShowRows would replace the rows, so the name waits; only the last name asked for
    // is kept.
    if (busy_)
        selectWhenListed_ = name;
    else
        SelectRowByName(name);
}

bool CQuarrowView::SelectRowByName(const std::string& name) {
    // The first row whose name matches ignoring case is selected; false when none matches.
    for (int row = 0; row < model_->RowCount(); ++row) {
        if (!EqualsNoCase(model_->NodeAt(row)->name, name))
            continue;
        const QModelIndex index = model_->index(row, 0);
        QItemSelectionModel* selection = details_->selectionModel();
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // NoUpdate moves the current index without changing the selection just made.
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        CurrentView()->scrollTo(index);
        CurrentView()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void CQuarrowView::Relist() {
    // The first selected row's name is picked up before re-listing; ListChildren clears
    // selectWhenListed_, so SelectRowWhenListed must come after it.
    const QModelIndexList selected = details_->selectionModel()->selectedRows();
    std::string name;
    if (!selected.isEmpty())
        if (const ResourceNode* node = model_->NodeAt(selected.front().row()))
            name = node->name;
    ListChildren(nullptr);
    if (!name.empty())
        SelectRowWhenListed(name);
}

void CQuarrowView::OpenSelectedRow() {
    const QModelIndexList selected = details_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // selectedRows follows the order of selection, so the topmost row is picked explicitly when
    // several are selected.
    const auto first = std::min_element(
        selected.begin(), selected.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    OpenNode(model_->NodeAt(first->row()), listedTreeItem_);
}

void CQuarrowView::OpenNode(ResourceNode* node, const QModelIndex& treeItem) {
    if (node == nullptr)
        return;
    if (node->kind == NodeKind::File) {
        // Files go to the desktop's default application through their URL; a failure only reaches
        // the status message.
        if (!session_.OpenUrl(DesktopSession::UrlForPath(node->path)))
            Q_EMIT statusMessage(tr("No application could open %1").arg(ToQString(node->path)));
        return;
    }
    Q_EMIT rowOpened(node, treeItem); // the tree moves into the container; this view refills
}

bool CQuarrowView::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the views themselves are handled, as installed in the constructor.
    if (event->type() == QEvent::KeyPress && (watched == details_ || watched == icons_)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // When no listing is under way, Escape falls through to QWidget::eventFilter, and the
            // view handles it.
            if (CancelListing())
                return true;
        }
        // Enter does what a double click does; Alt+Up and Backspace go up one level, as in the
        // desktop's file managers.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            OpenSelectedRow();
            return true;
        }
        if ((key->key() == Qt::Key_Up && key->modifiers() == Qt::AltModifier) ||
            (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier)) {
            Q_EMIT parentRequested();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Refitting follows each resize of the details viewport only while widths are still fitted
    // automatically.
    if (event->type() == QEvent::Resize && watched == details_->viewport() && fitColumns_ &&
        controlMode_ == Details)
        FitColumns(); // the name keeps the width left over
    if (event->type() != QEvent::ContextMenu)
        return QWidget::eventFilter(watched, event);
    auto* request = static_cast<QContextMenuEvent*>(event);
    // Returning true keeps the view itself from handling the request.
    if (request->reason() == QContextMenuEvent::Keyboard)
        return true; // a request without a pointer position opens nothing
    QAbstractItemView* view = CurrentView();
    ShowContextMenu(view->indexAt(request->pos()), request->globalPos());
    return true;
}

void CQuarrowView::ShowContextMenu(const QModelIndex& row, const QPoint& globalPos) {
    ResourceNode* node = row.isValid() ? model_->NodeAt(row.row()) : nullptr;
    if (node == nullptr || !HasContextMenu(node->kind))
        return;
    // The menu is closed and emptied before it is filled again.
    menu_->close(); // one menu at a time
    menu_->clear();
    // The menu's entries act on a copy, which leads back into the tree item of its own listing:
    // the rows may be refilled while the menu is open.
    const auto target = std::make_shared<ResourceNode>(*node);
    target->parent = nullptr;
    // The persistent index follows the tree item through changes to the model and becomes invalid
    // if the item goes.
    const QPersistentModelIndex from = listedTreeItem_;
    // The actions receive the copy's path, name and kind; opening reuses OpenNode, and errors go
    // out as status messages.
    AddItemActions(
        *menu_, session_, {target->path, target->name, target->kind},
        [this, target, from] { OpenNode(target.get(), from); },
        [this](const QString& why) { Q_EMIT statusMessage(why); });
    menu_->popup(globalPos);
}

} // namespace quarrow
