#include "frame/COutputBar.h"

#include "controls/CTreeListCtrl.h"
#include "session/ItemActions.h"
#include "session/NodeTexts.h"
#include "session/ProfileSettings.h"
#include "session/QtText.h"
#include "views/ColumnFit.h"
#include "views/ResultTreeModel.h"
#include "views/SizeShareDelegate.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTimer>

namespace quarrow {
namespace {

const char* const SizeSection = "Output-SCBar-123";
constexpr int ChangeInterval = 100; // milliseconds between two pick-ups of the tree's changes
constexpr int ChangeBudget = 40;    // milliseconds one pick-up may take; the rest waits a tick
constexpr int FirstWidth = 600;     // pixels: the panel's width on a first run

} // namespace

COutputBar::COutputBar(ResultTree& results, QWidget* parent)
    : QDockWidget(tr("Output"), parent), results_(results), resultTree_(new CTreeListCtrl(this)),
      model_(new ResultTreeModel(results, this)), menu_(new QMenu(tr("Output"), this)),
      skippedPlaces_(new QAction(tr("S&kipped Places..."), this)) {
    setObjectName("outputBar");
    setAllowedAreas(Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    resize(FirstWidth, 200); // the size a first run starts from
    ReadSizes();

    resultTree_->SetResultModel(model_);
    resultTree_->setItemDelegateForColumn(1, new SizeShareDelegate(resultTree_));
    setWidget(resultTree_);
    FitColumnsToTexts();
    const std::unique_ptr<QSettings> settings = OpenProfile();
    for (int column = 0; column < 3; ++column) {
        columnWidths_[static_cast<size_t>(column)] =
            ProfileInt(*settings, QString("UI/ColumnOutput%1").arg(column),
                       columnWidths_[static_cast<size_t>(column)]);
        resultTree_->setColumnWidth(column, columnWidths_[static_cast<size_t>(column)]);
    }
    // Widths the user left are kept as they are; a first start's names take the panel's width.
    if (!settings->contains("UI/ColumnOutput0"))
        FillWithFirstColumn(*resultTree_, columnWidths_[0]);

    connect(resultTree_, &CTreeListCtrl::itemDoubleClicked, this,
            [this](const QModelIndex& item) { Q_EMIT resultActivated(model_->IdOf(item)); });
    connect(resultTree_, &CTreeListCtrl::contextMenuRequested, this,
            [this](const QPoint& globalPos) { ShowContextMenu(globalPos); });
    connect(resultTree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &COutputBar::FollowCurrent);
    // Closing the container of the current item makes the container current, and emptying
    // the results leaves none, both without a currentChanged.
    connect(model_, &QAbstractItemModel::layoutChanged, this, &COutputBar::FollowCurrent);
    connect(model_, &QAbstractItemModel::modelReset, this, &COutputBar::FollowCurrent);

    skippedPlaces_->setObjectName("skippedPlacesAction");
    skippedPlaces_->setStatusTip(tr("List the places the last search could not read"));
    skippedPlaces_->setEnabled(false);
    connect(skippedPlaces_, &QAction::triggered, this, &COutputBar::skippedPlacesRequested);

    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &COutputBar::RefreshSome);
    timer->start(ChangeInterval);
}

COutputBar::~COutputBar() {
    for (int column = 0; column < 3; ++column)
        columnWidths_[static_cast<size_t>(column)] = resultTree_->GetColumnWidth(column);
    WriteSizes();
    const std::unique_ptr<QSettings> settings = OpenProfile();
    for (int column = 0; column < 3; ++column)
        settings->setValue(QString("UI/ColumnOutput%1").arg(column),
                           columnWidths_[static_cast<size_t>(column)]);
}

void COutputBar::FitColumnsToTexts() {
    // The widest size beside the widest share, with the gap the size column leaves between
    // them; the widest type; the name takes the rest of the width a first run starts from.
    const int size = std::max(
        resultTree_->header()->sectionSizeHint(1),
        CellWidth(*resultTree_, WidestSizeText() + QStringLiteral("  ") + WidestShareText()));
    int type = resultTree_->header()->sectionSizeHint(2);
    for (const auto& [kind, text] :
         {std::pair{NodeKind::Share, " Share (ALL)"}, std::pair{NodeKind::Directory, " Directory"},
          std::pair{NodeKind::File, " File (R)"}})
        type = std::max(type, CellWidth(*resultTree_, ShownTypeText(kind, text)));
    const int names = FirstWidth - size - type - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    columnWidths_ = {std::max(names, 250), size, type};
}

void COutputBar::SetContextMenuActions(QAction* expandAll, QAction* collapseAll, QAction* treemap) {
    auto* expand = new QAction(tr("&Expand All"), this);
    auto* collapse = new QAction(tr("&Collapse All"), this);
    connect(expand, &QAction::triggered, expandAll, &QAction::trigger);
    connect(collapse, &QAction::triggered, collapseAll, &QAction::trigger);
    auto* showTreemap = new QAction(tr("&Treemap"), this);
    showTreemap->setObjectName("outputTreemapAction");
    showTreemap->setStatusTip(treemap->statusTip());
    connect(showTreemap, &QAction::triggered, treemap, &QAction::trigger);
    panelEntries_ = {expand, collapse, nullptr, showTreemap, skippedPlaces_};
    FillContextMenu({}); // the menu holds the panel's entries from the start
}

void COutputBar::SetItemActions(DesktopSession* session,
                                std::function<void(const QString&)> failed) {
    session_ = session;
    failed_ = std::move(failed);
}

void COutputBar::ShowContextMenu(const QPoint& globalPos) {
    menu_->close(); // one menu at a time
    FillContextMenu(resultTree_->indexAt(resultTree_->viewport()->mapFromGlobal(globalPos)));
    menu_->popup(globalPos);
}

void COutputBar::FillContextMenu(const QModelIndex& at) {
    menu_->clear(); // deletes the last item's actions; the panel's own are this panel's
    if (at.isValid() && session_ != nullptr) {
        const ItemRef item = model_->ItemAt(at);
        const ResultItemId id = model_->IdOf(at);
        if (!item.path.empty()) {
            DesktopSession* session = session_;
            AddItemActions(
                *menu_, *session_, item,
                [this, session, item, id] {
                    // A file opens in its application; a container shows in the views.
                    if (item.kind != NodeKind::File)
                        Q_EMIT resultActivated(id);
                    else if (!OpenWithDefaultApplication(*session, item) && failed_)
                        failed_(tr("No application could open %1").arg(ToQString(item.path)));
                },
                failed_);
            menu_->addSeparator();
        }
    }
    for (QAction* entry : panelEntries_) {
        if (entry == nullptr)
            menu_->addSeparator();
        else
            menu_->addAction(entry);
    }
}

bool COutputBar::SelectResult(ResultItemId item) {
    const QModelIndex index = model_->RevealIndex(item); // opens the containers above it
    if (!index.isValid())
        return false;
    resultTree_->setCurrentIndex(index);
    resultTree_->scrollTo(index);
    return true;
}

void COutputBar::FollowCurrent() {
    const ResultItemId current = CurrentResult();
    if (current == shownCurrent_)
        return;
    shownCurrent_ = current;
    Q_EMIT currentResultChanged(current);
}

ResultItemId COutputBar::CurrentResult() const {
    return model_->IdOf(resultTree_->currentIndex());
}

void COutputBar::SetHideAction(QAction* hideOutput) {
    // Its key (Escape) works with the focus inside the panel; elsewhere in the window Escape
    // belongs to the views, where it cancels a listing.
    hideOutput->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(hideOutput);
}

void COutputBar::SetSkippedCount(uint64_t count) {
    skippedPlaces_->setEnabled(count > 0);
}

void COutputBar::ExpandAll() {
    resultTree_->ExpandAll(); // with every result arrived so far
}

void COutputBar::CollapseAll() {
    resultTree_->CollapseAll();
}

void COutputBar::Refresh() {
    model_->Refresh();
    RepaintShares();
}

void COutputBar::RefreshSome() {
    model_->Refresh(ChangeBudget);
    RepaintShares();
}

void COutputBar::RepaintShares() {
    // A sum that grew changes the share of every item below it, whose own cells the model
    // does not announce: the rows on screen (no more) are painted again.
    const uint64_t revision = results_.Revision();
    if (revision == paintedRevision_)
        return;
    paintedRevision_ = revision;
    resultTree_->viewport()->update();
}

void COutputBar::ReadSizes() {
    // Each size defaults to the current one and is never below the minimum.
    const std::unique_ptr<QSettings> settings = OpenProfile();
    settings->beginGroup(SizeSection);
    const QSize minimum(40, 40);
    const QSize current = size();
    const auto read = [&](const char* cx, const char* cy) {
        return QSize(std::max(minimum.width(), ProfileInt(*settings, cx, current.width())),
                     std::max(minimum.height(), ProfileInt(*settings, cy, current.height())));
    };
    horz_ = read("sizeHorzCX", "sizeHorzCY");
    vert_ = read("sizeVertCX", "sizeVertCY");
    float_ = read("sizeFloatCX", "sizeFloatCY");
    settings->endGroup();
    if (!isFloating())
        resize(horz_);
}

void COutputBar::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    // Taken as the user leaves it, on screen (not while it is being placed): by the time the
    // panel is destroyed its window is closed.
    if (!isVisible())
        return;
    if (isFloating())
        float_ = size();
    else if (window()->isVisible())
        horz_ = size();
}

void COutputBar::WriteSizes() {
    if (isFloating())
        float_ = size();
    const std::unique_ptr<QSettings> settings = OpenProfile();
    settings->beginGroup(SizeSection);
    settings->setValue("sizeHorzCX", horz_.width());
    settings->setValue("sizeHorzCY", horz_.height());
    settings->setValue("sizeVertCX", vert_.width());
    settings->setValue("sizeVertCY", vert_.height());
    settings->setValue("sizeFloatCX", float_.width());
    settings->setValue("sizeFloatCY", float_.height());
    settings->endGroup();
}

} // namespace quarrow
