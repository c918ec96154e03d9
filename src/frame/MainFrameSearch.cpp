// The search commands of the main window: Find From, Pause, Stop, Manage Thread, Disk Usage,
// New, Save, Options, the output panel and its placement, and showing a result in the views.
#include "controls/CAddressBar.h"
#include "controls/CTreeListCtrl.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "platform/TreeLimits.h"
#include "search/ResultSaving.h"
#include "session/FailureMessage.h"
#include "session/ProfileSettings.h"
#include "session/QtText.h"
#include "ui/CFindFilesDlg.h"
#include "ui/CNodeDlg.h"
#include "ui/COptionsDlg.h"
#include "ui/RunEndText.h"
#include "ui/SkippedPlacesDialog.h"
#include "views/CLeftView.h"
#include "views/CQuarrowView.h"
#include "views/ResultTreeModel.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

namespace quarrow {
namespace {

constexpr int PollInterval = 100; // milliseconds between two looks at the engine

} // namespace

void CMainFrame::CreateOutputBar() {
    outputBar_ = new COutputBar(engine_->Results(), this);
    outputBar_->SetContextMenuActions(actions_[command::ExpandAll], actions_[command::CollapseAll],
                                      actions_[command::Treemap]);
    outputBar_->SetItemActions(session_.get(), [this](const QString& why) { SetMessageText(why); });
    connect(outputBar_, &COutputBar::resultActivated, this, &CMainFrame::LocateResult);
    connect(outputBar_, &QDockWidget::visibilityChanged, this, [this] { UpdateCommands(); });
    connect(outputBar_, &COutputBar::skippedPlacesRequested, this, &CMainFrame::ShowSkippedPlaces);
    // Escape hides the panel from inside it only; elsewhere it belongs to the views.
    QAction* hideOutput = actions_[command::HideOutput];
    removeAction(hideOutput);
    outputBar_->SetHideAction(hideOutput);
    addDockWidget(Qt::BottomDockWidgetArea, outputBar_);

    // Beside the message: shown while the last run has places it could not read.
    skippedLink_ = new QLabel(
        QStringLiteral("<a href=\"skipped\">%1</a>").arg(tr("Skipped places...").toHtmlEscaped()),
        this);
    skippedLink_->setObjectName("skippedLink");
    skippedLink_->setTextFormat(Qt::RichText);
    skippedLink_->setToolTip(tr("List the places the last search could not read"));
    skippedLink_->hide();
    connect(skippedLink_, &QLabel::linkActivated, this, &CMainFrame::ShowSkippedPlaces);
    statusBar()->addWidget(skippedLink_);
}

void CMainFrame::PlaceOutputBar() {
    if (outputMode == 2) {
        const std::optional<QRect> stored = RectFromText(outputFloatingPos);
        const QPoint at = stored ? stored->topLeft() : QPoint(0, 0);
        outputBar_->setFloating(true);
        outputBar_->resize(outputBar_->FloatingSize());
        outputBar_->move(at);
    } else {
        resizeDocks({outputBar_}, {outputBar_->DockedSize().height()}, Qt::Vertical);
    }
    outputBar_->setVisible(outputVisibility != 0);
}

void CMainFrame::ConnectSearchCommands() {
    // The engine's notifications run on its workers: they only set flags.
    const std::shared_ptr<SearchSignals> flags = searchSignals_;
    engine_->onStatusChanged = [flags] { flags->statusChanged = true; };
    engine_->onSearchFinished = [flags] { flags->finished = true; };
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &CMainFrame::PollSearch);
    poll->start(PollInterval);

    const auto on = [this](int id, auto handler) {
        connect(actions_[id], &QAction::triggered, this, handler);
    };
    on(command::New, [this] {
        engine_->Results().ClearResults();
        outputBar_->Refresh();
        UpdateCommands();
    });
    on(command::Save, [this] { OnSave(); });
    on(command::FindFrom, [this] { OnFindFrom(); });
    on(command::PauseFinding, [this] {
        engine_->OnPauseFinding();
        UpdateCommands();
    });
    on(command::StopFinding, [this] {
        engine_->OnStopFinding();
        UpdateCommands();
    });
    on(command::ManageThread, [this] { OnManageThread(); });
    on(command::DiskUsage, [this] { OnDiskUsage(); });
    on(command::ExpandAll, [this] { outputBar_->ExpandAll(); });
    on(command::CollapseAll, [this] { outputBar_->CollapseAll(); });
    on(command::Options, [this] { OnOptions(); });
    on(command::OutputPanel, [this] {
        outputBar_->setVisible(outputBar_->isHidden());
        UpdateCommands();
    });
    on(command::HideOutput, [this] {
        outputBar_->hide();
        UpdateCommands();
    });
}

QString CMainFrame::StatusMessage(const SearchStatus& status) {
    switch (status.phase) {
    case SearchPhase::Ready:
        return IdleMessage();
    case SearchPhase::Preparing:
        return tr("Prepare data to search");
    case SearchPhase::Starting:
        return tr("Search starting");
    case SearchPhase::Walking:
        return ToQString(status.folder);
    case SearchPhase::Complete:
        return tr("Search complete");
    }
    return {};
}

void CMainFrame::PollSearch() {
    const bool finished = searchSignals_->finished.exchange(false);
    // The count follows the run; the list is cleared when the next one starts.
    const uint64_t skipped = engine_->SkippedCount();
    skippedLink_->setVisible(skipped > 0);
    outputBar_->SetSkippedCount(skipped);
    const bool statusChanged = searchSignals_->statusChanged.exchange(false);
    // The end of a run says how it ended and what it found, in place of the bare stage.
    const SearchStatus status = engine_->Status();
    if (finished || (statusChanged && status.phase == SearchPhase::Complete)) {
        // What the catalog could not keep of the run (its bound reached) is said with its end.
        // So is a catalog passed by because it did not answer in time.
        const std::string problem = runCatalog_ ? runCatalog_->Problem() : std::string();
        QString said = RunEndText(engine_->LastRun());
        for (const QString& note : {runNote_, ShownMessage(problem)})
            if (!note.isEmpty())
                said = tr("%1; %2").arg(said, note);
        SetMessageText(said);
    } else if (statusChanged)
        SetMessageText(runNote_.isEmpty() ? StatusMessage(status)
                                          : tr("%1; %2").arg(StatusMessage(status), runNote_));
    // An open list follows the run too; a closed one is filled when shown.
    if (skippedDialog_ != nullptr && skippedDialog_->isVisible() &&
        (finished || skippedDialog_->Count() != skipped))
        skippedDialog_->SetPlaces(engine_->SkippedPlaces(), skipped);
    if (finished) {
        outputBar_->RefreshSome(); // the panel's timer shows what does not fit
        UpdateCommands();
    }
}

void CMainFrame::OnFindFrom() {
    // The options start as last confirmed in this session; the pattern as the recent list has it.
    CFindFilesDlg dialog(
        this, {lastFind_.regularExpression, lastFind_.matchCase, lastFind_.expandOnFound});
    if (dialog.exec() != QDialog::Accepted)
        return;
    SearchRequest request;
    request.pattern = dialog.findPattern.toStdString();
    request.regularExpression = dialog.useRegularExpression;
    request.matchCase = dialog.useMatchCase;
    request.expandOnFound = dialog.expandWhenFound;
    lastFind_ = request;
    StartFind(request);
}

bool CMainFrame::StartFind(const SearchRequest& request) {
    // The start nodes: the left tree's selected items in visible order.
    std::vector<const ResourceNode*> selection;
    for (QModelIndex item = leftView_->FirstSelectedItem(); item.isValid();
         item = leftView_->NextSelectedItem(item))
        if (const ResourceNode* node = leftView_->NodeOf(item))
            selection.push_back(node);
    outputBar_->show();
    std::string error;
    SearchRequest run = request;
    run.workers = workerCount;
    const auto find = [&] { return engine_->OnFindFrom(run, selection, error); };
    const bool started = engine_->SearchIdle() ? StartThroughCatalog(selection, find) : find();
    UpdateCommands();
    if (!started) {
        QMessageBox::warning(this, QStringLiteral("Quarrow"), ShownMessage(error));
        return false;
    }
    NoteLiveRun(selection, false, run);
    PollSearch();
    return true;
}

void CMainFrame::OnDiskUsage() {
    const QModelIndex first = leftView_->FirstSelectedItem();
    const ResourceNode* node = first.isValid() ? leftView_->NodeOf(first) : nullptr;
    if (node == nullptr)
        return;
    outputBar_->show();
    // Always on a worker, so the window stays responsive; Stop Finding ends it.
    const auto measure = [&] {
        return engine_->OnDiskUsage(*node, std::max(1, workerCount),
                                    diskUsageAllocated ? DiskUsageSize::Allocated
                                                       : DiskUsageSize::Apparent);
    };
    if (engine_->SearchIdle() && StartThroughCatalog({node}, measure))
        NoteLiveRun({node}, true, {});
    UpdateCommands();
}

void CMainFrame::OnSave() {
    QFileDialog dialog(this, tr("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({tr("Text Files (*.txt)"), tr("All Files (*)")});
    dialog.setDefaultSuffix("txt");
    // Replacing an existing file is confirmed by the dialog itself.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveResultsTo(dialog.selectedFiles().front());
}

bool CMainFrame::SaveResultsTo(const QString& fileName) {
    std::string error;
    size_t withLineBreaks = 0;
    if (SaveResults(engine_->Results(), fileName.toStdString(), error, withLineBreaks)) {
        // The list cannot show such paths unambiguously: say so where it does not get in the
        // way.
        if (withLineBreaks == 1)
            SetMessageText(tr("1 saved path holds a line break, which the saved list cannot show "
                              "unambiguously"));
        else if (withLineBreaks > 1)
            SetMessageText(tr("%1 saved paths hold a line break, which the saved list cannot "
                              "show unambiguously")
                               .arg(withLineBreaks));
        return true;
    }
    QMessageBox::warning(this, QStringLiteral("Quarrow"), ShownMessage(error));
    return false;
}

void CMainFrame::OnOptions() {
    COptionsDlg dialog(this);
    dialog.workerCount = workerCount;
    dialog.timeout = searchTimeout;
    dialog.nestingLimit = nestingLimit;
    dialog.listingLimit = listingLimit;
    dialog.allocatedSize = diskUsageAllocated;
    dialog.catalogCheckMinutes = catalogCheckMinutes;
    dialog.catalogMaxMegabytes = catalogMaxMegabytes;
    dialog.SetCatalog(catalog_.get());
    if (dialog.exec() != QDialog::Accepted)
        return;
    catalogCheckMinutes = dialog.catalogCheckMinutes;
    catalogMaxMegabytes = dialog.catalogMaxMegabytes;
    workerCount = dialog.workerCount;
    searchTimeout = dialog.timeout;
    nestingLimit = dialog.nestingLimit;
    listingLimit = dialog.listingLimit;
    diskUsageAllocated = dialog.allocatedSize;
    session_->SetNetworkTimeout(searchTimeout);
    SetTreeLimits({static_cast<uint32_t>(nestingLimit), static_cast<uint32_t>(listingLimit)});
    catalog_->SetSettings(CatalogSettings());
}

void CMainFrame::OnManageThread() {
    CNodeDlg dialog(*engine_, this);
    dialog.SetCatalogVerified([this](const std::string& path) { return CatalogVerified(path); });
    dialog.exec();
}

void CMainFrame::ShowSkippedPlaces() {
    if (skippedDialog_ == nullptr)
        skippedDialog_ = new SkippedPlacesDialog(this);
    skippedDialog_->SetPlaces(engine_->SkippedPlaces(), engine_->SkippedCount());
    skippedDialog_->show();
    skippedDialog_->raise();
    skippedDialog_->activateWindow();
}

void CMainFrame::LocateResult(ResultItemId item) {
    const ResultPathList list = engine_->Results().PathList(item);
    if (list.Empty())
        return;
    if (!item.IsFile()) {
        GoToAddress(ToQString(list.Front().path));
        return;
    }
    ShowChainInViews(list);
}

} // namespace quarrow
