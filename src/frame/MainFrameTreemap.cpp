// The treemap command of the main window: its action, and the window it opens, whose items
// and the output panel's select each other.
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "frame/TreemapFrame.h"
#include "views/TreemapView.h"

#include <QAction>

namespace quarrow {

void CMainFrame::CreateTreemapCommand() {
    auto* action = new QAction(tr("&Treemap"), this);
    action->setStatusTip(tr("Show the search results as a treemap"));
    action->setData(command::Treemap);
    action->setObjectName(QString("command%1").arg(command::Treemap));
    addAction(action);
    actions_[command::Treemap] = action;
    connect(action, &QAction::triggered, this, &CMainFrame::ShowTreemap);
}

void CMainFrame::ShowTreemap() {
    if (treemap_ == nullptr) {
        treemap_ = new TreemapFrame(engine_->Results(), this);
        TreemapView* view = treemap_->View();
        // A click in the treemap selects the item in the panel, which tells the treemap back
        // what is current: both follow the panel's current item.
        connect(view, &TreemapView::itemClicked, outputBar_, &COutputBar::SelectResult);
        connect(outputBar_, &COutputBar::currentResultChanged, view, &TreemapView::SetHighlighted);
        view->SetHighlighted(outputBar_->CurrentResult());
    }
    treemap_->show();
    treemap_->raise();
    treemap_->activateWindow();
}

} // namespace quarrow
