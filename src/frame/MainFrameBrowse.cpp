// Browsing in the main window: the left tree's caret shown in the address bar, the status bar
// and the right list; a double-clicked row opened in the tree; a typed address shown in both
// views.
#include "controls/CAddressBar.h"
#include "frame/CMainFrame.h"
#include "search/SearchContext.h"
#include "ui/BackgroundCall.h"
#include "ui/QtText.h"
#include "views/CLeftView.h"
#include "views/CQuarrowView.h"

#include <QApplication>
#include <QCursor>
#include <vector>

namespace quarrow {
void CMainFrame::ConnectViews() {
    connect(leftView_, &CLeftView::nodeSelected, this, &CMainFrame::ShowSelectedNode);
    connect(rightView_, &CQuarrowView::rowClicked, this,
            [this](ResourceNode* node) { ShowNodeStatus(*node); });
    connect(rightView_, &CQuarrowView::rowOpened, this, &CMainFrame::OpenListItem);
    connect(rightView_, &CQuarrowView::titleChanged, this, &CMainFrame::UpdateTitle);
    connect(rightView_, &CQuarrowView::statusMessage, this, &CMainFrame::SetMessageText);
    connect(addressBar_, &CAddressBar::addressEntered, this, &CMainFrame::OnAddressEntered);
}

void CMainFrame::ShowSelectedNode(ResourceNode* node) {
    if (node == nullptr)
        return;
    addressBar_->SetText(ToQString(node->path));
    ShowNodeStatus(*node);
    rightView_->ListChildren(node);
}

void CMainFrame::ShowNodeStatus(const ResourceNode& node) {
    if (node.flags & HasComment)
        SetMessageText(QString("%1 (%2)").arg(ToQString(node.name), ToQString(node.comment)));
    else
        SetMessageText(ToQString(node.name));
}

void CMainFrame::OpenListItem(ResourceNode* node) {
    if (node != nullptr)
        leftView_->ExpandAndSelectChild(*node);
}

void CMainFrame::OnAddressEntered() {
    GoToAddress(addressBar_->Text());
}

void CMainFrame::GoToAddress(const QString& text) {
    SearchContext context;
    context.Attach(&rightView_->Document(), &CMainFrame::ShowAddressResultCallback, this, nullptr);
    const std::string address = text.toStdString();
    // The lookup lists servers and folders, which can take long: it runs on its own thread
    // while this thread keeps the window painted. Each level it reports comes back here
    // through ShowAddressResultCallback; the lookup waits until that level is shown.
    lastAddressLevel_.reset();
    RunInBackground([&] { context.ResolveAddress(address); });
    leftView_->SyncAddedNames(*document_);

    // The lookup walks through the engine, which cannot ask for a login. When it stopped at
    // a network level it could not list, list that level here, where a refused listing asks
    // for a login; with a login given, look the address up once more.
    if (context.unreadableFolders > 0 && lastAddressLevel_ != nullptr &&
        !DesktopSession::ServerOf(lastAddressLevel_->path).empty()) {
        bool loggedIn = false;
        session_->ListChildren(*document_, lastAddressLevel_.get(), ListDirectories, &loggedIn);
        if (loggedIn) {
            SearchContext again;
            again.Attach(&rightView_->Document(), &CMainFrame::ShowAddressResultCallback, this,
                         nullptr);
            RunInBackground([&] { again.ResolveAddress(address); });
        }
    }
}

void CMainFrame::ShowAddressResultCallback(ResultPathList list, void* owner) {
    auto* frame = static_cast<CMainFrame*>(owner);
    QMetaObject::invokeMethod(
        frame, [frame, &list] { frame->ShowAddressResult(list); }, Qt::BlockingQueuedConnection);
}

void CMainFrame::ShowAddressResult(const ResultPathList& list) {
    // Servers and shares the lookup added to the frame's document become items of the tree.
    leftView_->SyncAddedNames(*document_);
    if (!list.Empty()) {
        lastAddressLevel_ = std::make_unique<ResourceNode>(list.Front());
        lastAddressLevel_->parent = nullptr;
    }
    ShowChainInViews(list);
}

void CMainFrame::ShowChainInViews(const ResultPathList& list) {
    std::vector<const ResourceNode*> chain; // the reported node first, the Desktop last
    for (const ResourceNode& node : list)
        chain.push_back(&node);
    if (chain.size() < 2)
        return;
    // From just below the Desktop (the tree's root item) down to the reported node's parent.
    QModelIndex current = leftView_->RootItem();
    for (size_t i = chain.size() - 1; i-- > 1;) {
        const QModelIndex child = leftView_->FindChildByName(chain[i]->name, current);
        if (!child.isValid())
            return;
        leftView_->ExpandItem(child);
        current = child;
    }
    leftView_->MakeCaret(current); // the tree tells this frame, which lists it on the right
    rightView_->SelectRowByName(chain.front()->name);
}

} // namespace quarrow
