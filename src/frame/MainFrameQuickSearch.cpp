#include "catalog/CatalogStore.h"
#include "controls/QuickSearchBar.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "resources/NodeChain.h"
#include "session/FailureMessage.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QShortcut>
#include <QToolBar>

namespace quarrow {

void CMainFrame::CreateQuickSearch() {
    // A tool bar of its own beside the address band: the address box, which takes what room
    // there is, never pushes the field out of view.
    QToolBar* bar = addToolBar(tr("Search"));
    bar->setObjectName("searchToolBar");
    quickSearch_ = new QuickSearchBar(QString::fromStdString(CatalogStore::DefaultFile()), bar);
    bar->addWidget(quickSearch_);
    // Ctrl+K: no menu item has it (Ctrl+F is Find From).
    auto* focus = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), this);
    connect(focus, &QShortcut::activated, this, [this] {
        quickSearch_->parentWidget()->show();
        quickSearch_->Field()->setFocus(Qt::ShortcutFocusReason);
        quickSearch_->Field()->selectAll();
    });
    connect(quickSearch_, &QuickSearchBar::runRequested, this, &CMainFrame::StartQuickSearchRun);
}

void CMainFrame::StartQuickSearchRun(const QString& pattern, bool regularExpression) {
    // An ordinary search of the pattern, from every indexed place, into the Output panel.
    std::vector<NodeChain> chains(quickSearch_->Places().size());
    std::vector<const ResourceNode*> starts;
    for (qsizetype i = 0; i < quickSearch_->Places().size(); ++i) {
        std::string reason;
        if (ChainForAddress(*document_, quickSearch_->Places()[i].toStdString(), chains[i], reason))
            starts.push_back(chains[i].Target());
    }
    if (starts.empty()) {
        QMessageBox::information(this, QStringLiteral("Quarrow"),
                                 tr("No place is indexed: add places in Options."));
        return;
    }
    // As the field lists them: letter case ignored; the result tree as Find From last showed it.
    SearchRequest request;
    request.pattern = pattern.toStdString();
    request.regularExpression = regularExpression;
    request.expandOnFound = lastFind_.expandOnFound;
    outputBar_->show();
    std::string error;
    request.workers = workerCount;
    const bool started = engine_->OnFindFrom(request, starts, error);
    UpdateCommands();
    if (!started) {
        QMessageBox::warning(this, QStringLiteral("Quarrow"), ShownMessage(error));
        return;
    }
    NoteLiveRun(starts, false, request);
    PollSearch();
}

} // namespace quarrow
