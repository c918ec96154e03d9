#include "ui/CNodeDlg.h"

#include "search/SearchEngine.h"
#include "ui/RunEndText.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeWidget>

namespace quarrow {
namespace {

constexpr int RefreshInterval = 500; // milliseconds

QString ThreadText(const StartNodeView& item) {
    if (item.status != StartNodeStatus::Searching)
        return {};
    return QString::asprintf("%d (0x%08x)", item.workerIndex, static_cast<unsigned>(item.threadId));
}

// How many workers walk below the node now: the one that took it and those helping it.
QString WorkersText(const StartNodeView& item) {
    if (item.status != StartNodeStatus::Searching)
        return {};
    return QString::number(item.workers);
}

} // namespace

CNodeDlg::CNodeDlg(SearchEngine& engine, QWidget* parent)
    : QDialog(parent), engine_(engine), nodeList_(new QTreeWidget(this)),
      closeButton_(new QPushButton(tr("Close"), this)),
      refreshButton_(new QPushButton(tr("Refresh"), this)),
      passButton_(new QPushButton(tr("Pass This Node"), this)), summary_(new QLabel(this)) {
    setObjectName("nodeDlg");
    setWindowTitle(tr("Manage the searchs associated to the threads"));
    setSizeGripEnabled(true);
    nodeList_->setObjectName("nodeList");
    nodeList_->setRootIsDecorated(false);
    nodeList_->setUniformRowHeights(true);
    nodeList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    nodeList_->setHeaderLabels({tr("Node Name"), tr("Status"), tr("Thread"), tr("Workers")});
    nodeList_->header()->setSectionsClickable(false);
    nodeList_->header()->setStretchLastSection(false);
    nodeList_->setColumnWidth(0, 100);
    // The state and the worker always show whole, however wide their texts get.
    nodeList_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    nodeList_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    nodeList_->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    nodeList_->header()->setMinimumSectionSize(100);
    closeButton_->setDefault(true);
    passButton_->setObjectName("passButton");
    refreshButton_->setObjectName("refreshButton");
    summary_->setObjectName("runSummary");
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(closeButton_, &QPushButton::clicked, this, &CNodeDlg::accept);
    connect(refreshButton_, &QPushButton::clicked, this, &CNodeDlg::RefreshRows);
    connect(passButton_, &QPushButton::clicked, this, &CNodeDlg::OnPassThisNode);

    // The rows, fixed from now on: one per item, in queue order.
    rows_ = engine_.Queue().Snapshot();
    passed_.assign(rows_.size(), false);
    for (const StartNodeView& item : rows_) {
        auto* row = new QTreeWidgetItem(nodeList_);
        row->setText(0, QString::fromStdString(item.name));
    }
    RefreshRows();
    const int button = 100;
    for (QPushButton* each : {closeButton_, refreshButton_, passButton_})
        each->resize(button, each->sizeHint().height());
    nodeList_->move(10, 10);
    resize(640, 360);

    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CNodeDlg::RefreshRows);
    timer->start(RefreshInterval);
}

QString CNodeDlg::StatusText(int status) {
    switch (status) {
    case 0:
        return tr("Unsearched");
    case 1:
        return tr("Searching");
    case 2:
        return tr("Done");
    case PassedStatus:
        return tr("Passed");
    default:
        return tr("Unknown");
    }
}

void CNodeDlg::RefreshRows() {
    if (!ended_) {
        // The idle flag is read before the snapshot: a run seen running may end while the
        // snapshot is taken, and then the snapshot is either whole or empty (the last worker
        // empties the queue under its lock), which the count tells apart.
        const bool idle = engine_.SearchIdle();
        std::vector<StartNodeView> items = engine_.Queue().Snapshot();
        const bool whole = items.size() == rows_.size();
        if (whole)
            rows_ = std::move(items);
        if (idle || !whole) {
            // The run has ended, so every walk has: a start node last seen searched was
            // walked to its end (or passed), and a run that was not stopped took every one.
            ended_ = true;
            const bool stopped = engine_.Queue().Stopped();
            for (StartNodeView& row : rows_) {
                if (row.status == StartNodeStatus::Searching ||
                    (row.status == StartNodeStatus::Unsearched && !stopped))
                    row.status = StartNodeStatus::Done;
                row.threadId = -1;
                row.workerIndex = -1;
                row.workers = 0;
            }
            passButton_->setEnabled(false);
            // A dialog opened on an idle engine saw no run of its own to sum up.
            if (!rows_.empty())
                summary_->setText(RunEndText(engine_.LastRun()));
        }
    }
    ShowRows();
}

QString CNodeDlg::Summary() const {
    return summary_->text();
}

void CNodeDlg::ShowRows() {
    for (int row = 0; row < nodeList_->topLevelItemCount(); ++row) {
        const size_t index = static_cast<size_t>(row);
        QTreeWidgetItem* item = nodeList_->topLevelItem(row);
        int status = static_cast<int>(rows_[index].status);
        if (passed_[index] && rows_[index].status == StartNodeStatus::Done)
            status = PassedStatus;
        std::optional<int64_t> verified;
        if (verified_ && status != PassedStatus &&
            rows_[index].status != StartNodeStatus::Unsearched)
            verified = verified_(rows_[index].path);
        item->setText(1, verified ? CatalogText(*verified) : StatusText(status));
        item->setText(2, ThreadText(rows_[index]));
        item->setText(3, WorkersText(rows_[index]));
    }
}

void CNodeDlg::SetCatalogVerified(CatalogVerified verified) {
    verified_ = std::move(verified);
    ShowRows();
}

QString CNodeDlg::CatalogText(int64_t verified) {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(verified);
    const QLocale locale;
    const QString shown = when.date() == QDate::currentDate()
                              ? locale.toString(when.time(), QLocale::ShortFormat)
                              : locale.toString(when, QLocale::ShortFormat);
    return tr("From the catalog, verified %1").arg(shown);
}

void CNodeDlg::OnPassThisNode() {
    RefreshRows();
    if (!ended_) {
        for (int row = 0; row < nodeList_->topLevelItemCount(); ++row) {
            const size_t index = static_cast<size_t>(row);
            if (nodeList_->topLevelItem(row)->isSelected() &&
                rows_[index].status == StartNodeStatus::Searching) {
                engine_.PassThisNode(row);
                passed_[index] = true;
            }
        }
    }
    RefreshRows();
}

void CNodeDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The buttons keep 10 pixels from the right edge; the list fills the rest.
    const int x = event->size().width() - passButton_->width() - 10;
    closeButton_->move(x, 10);
    refreshButton_->move(x, 10 + closeButton_->height() + 6);
    passButton_->move(x, refreshButton_->y() + refreshButton_->height() + 6);
    // The summary line sits under the list.
    const int summaryHeight = summary_->fontMetrics().lineSpacing() + 4;
    const int listHeight =
        std::max(0, event->size().height() - nodeList_->y() - 10 - summaryHeight - 6);
    nodeList_->resize(std::max(0, x - nodeList_->x() - 10), listHeight);
    summary_->setGeometry(nodeList_->x(), nodeList_->y() + listHeight + 6, nodeList_->width(),
                          summaryHeight);
}

} // namespace quarrow
