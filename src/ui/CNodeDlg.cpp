#include "ui/CNodeDlg.h"

#include "search/SearchEngine.h"

#include <QHeaderView>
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
    return QString::asprintf("%d (0x%08x)", item.threadIndex, static_cast<unsigned>(item.threadId));
}

} // namespace

CNodeDlg::CNodeDlg(SearchEngine& engine, QWidget* parent)
    : QDialog(parent), engine_(engine), nodeList_(new QTreeWidget(this)),
      closeButton_(new QPushButton(QStringLiteral("Close"), this)),
      refreshButton_(new QPushButton(QStringLiteral("Refresh"), this)),
      passButton_(new QPushButton(QStringLiteral("Pass This Node"), this)) {
    setObjectName("nodeDlg");
    setWindowTitle(QStringLiteral("Manage the searchs associated to the threads"));
    setSizeGripEnabled(true);
    nodeList_->setObjectName("nodeList");
    nodeList_->setRootIsDecorated(false);
    nodeList_->setUniformRowHeights(true);
    nodeList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    nodeList_->setHeaderLabels({"Node Name", "Status", "Thread"});
    nodeList_->header()->setSectionsClickable(false);
    nodeList_->header()->setStretchLastSection(false);
    for (int column = 0; column < 3; ++column)
        nodeList_->setColumnWidth(column, 100);
    closeButton_->setDefault(true);
    passButton_->setObjectName("passButton");
    refreshButton_->setObjectName("refreshButton");
    connect(closeButton_, &QPushButton::clicked, this, &CNodeDlg::accept);
    connect(refreshButton_, &QPushButton::clicked, this, &CNodeDlg::RefreshRows);
    connect(passButton_, &QPushButton::clicked, this, &CNodeDlg::OnPassThisNode);

    // The rows, fixed from now on: one per item, in queue order.
    for (const StartNodeView& item : engine_.Queue().Snapshot()) {
        auto* row = new QTreeWidgetItem(nodeList_);
        row->setText(0, QString::fromStdString(item.name));
        row->setText(1, StatusText(static_cast<int>(item.status)));
        row->setText(2, ThreadText(item));
    }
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
        return QStringLiteral("Unsearched");
    case 1:
        return QStringLiteral("Searching");
    case 2:
        return QStringLiteral("Done");
    default:
        return QStringLiteral("Unknown");
    }
}

void CNodeDlg::RefreshRows() {
    // One snapshot, taken under the queue's lock: a queue that no longer has these rows'
    // items (the search ended) leaves the rows as they are.
    const std::vector<StartNodeView> items = engine_.Queue().Snapshot();
    if (static_cast<int>(items.size()) != nodeList_->topLevelItemCount())
        return;
    for (int row = 0; row < nodeList_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = nodeList_->topLevelItem(row);
        item->setText(1, StatusText(static_cast<int>(items[static_cast<size_t>(row)].status)));
        item->setText(2, ThreadText(items[static_cast<size_t>(row)]));
    }
}

void CNodeDlg::OnPassThisNode() {
    const std::vector<StartNodeView> items = engine_.Queue().Snapshot();
    if (static_cast<int>(items.size()) == nodeList_->topLevelItemCount()) {
        for (int row = 0; row < nodeList_->topLevelItemCount(); ++row)
            if (nodeList_->topLevelItem(row)->isSelected() &&
                items[static_cast<size_t>(row)].status == StartNodeStatus::Searching)
                engine_.PassThisNode(row);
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
    nodeList_->resize(std::max(0, x - nodeList_->x() - 10),
                      std::max(0, event->size().height() - nodeList_->y() - 10));
}

} // namespace quarrow
