// Browsing in the main window: the left tree's caret shown in the address bar, the status bar
// and the right list; a double-clicked row opened in the tree; a typed address shown in both
// views, looked up in the background.
#include "controls/CAddressBar.h"
#include "frame/CMainFrame.h"
#include "search/SearchContext.h"
#include "ui/QtText.h"
#include "views/CLeftView.h"
#include "views/CQuarrowView.h"

#include <QPointer>
#include <vector>

namespace quarrow {
namespace {

// What a lookup's thread needs to send its reports back; shared by the thread and the posts.
struct AddressLookup {
    DesktopSession* session; // not owned: waits for the lookup before it goes
    QPointer<QObject> guard; // the frame, while it exists
    CMainFrame* frame;       // read on the user-interface thread only, while guard holds
    uint64_t generation;
    // Hands the frame one level on its thread, without waiting for it to be shown.
    std::function<void(ResultPathList)> report;
};

void ReportLevel(ResultPathList list, void* owner) {
    static_cast<AddressLookup*>(owner)->report(std::move(list));
}

} // namespace

void CMainFrame::ConnectViews() {
    connect(leftView_, &CLeftView::nodeSelected, this, &CMainFrame::ShowSelectedNode);
    connect(rightView_, &CQuarrowView::rowClicked, this,
            [this](ResourceNode* node) { ShowNodeStatus(*node); });
    connect(rightView_, &CQuarrowView::rowOpened, this, &CMainFrame::OpenListItem);
    connect(rightView_, &CQuarrowView::titleChanged, this, &CMainFrame::UpdateTitle);
    connect(rightView_, &CQuarrowView::statusMessage, this, &CMainFrame::SetMessageText);
    connect(addressBar_, &CAddressBar::addressEntered, this, &CMainFrame::OnAddressEntered);
    connect(leftView_, &CLeftView::caretMovedByUser, this, [this] {
        rowToSelect_.clear();
        if (lookingUp_) {
            EndLookup();
            SetMessageText(tr("Lookup cancelled"));
        }
    });
    connect(leftView_, &CLeftView::statusMessage, this, &CMainFrame::SetMessageText);
    connect(leftView_, &CLeftView::revealEnded, this, [this](bool reached) {
        if (reached && !rowToSelect_.empty())
            rightView_->SelectRowWhenListed(rowToSelect_);
        rowToSelect_.clear();
    });
    connect(session_.get(), &DesktopSession::engineMessage, this, &CMainFrame::SetMessageText);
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
    EndLookup(); // a lookup still under way is dropped
    lastAddressLevel_.reset();
    lookingUp_ = true;
    addressBar_->SetBusy(true);
    SetMessageText(tr("Looking up %1…").arg(text));
    StartLookup(text.toStdString(), lookupGeneration_);
}

void CMainFrame::StartLookup(const std::string& address, uint64_t generation) {
    // The lookup lists servers and folders, which can take long: it runs on a background
    // thread and reports each level it reaches; this thread shows them as they come.
    auto lookup = std::make_shared<AddressLookup>();
    lookup->session = session_.get();
    lookup->guard = this;
    lookup->frame = this;
    lookup->generation = generation;
    AddressLookup* job = lookup.get(); // kept alive by the thread's copy of lookup
    lookup->report = [job](ResultPathList list) {
        job->session->Post(
            job->frame, [frame = job->frame, generation = job->generation, list = std::move(list)] {
                frame->ShowAddressResult(generation, list);
            });
    };
    const std::shared_ptr<CQuarrowDoc> document = document_;
    session_->Run([lookup, document, address] {
        SearchContext context;
        context.Attach(document.get(), &ReportLevel, lookup.get(), nullptr);
        context.ResolveAddress(address);
        const bool unreadable = context.unreadableFolders > 0;
        lookup->session->Post(
            lookup->frame, [frame = lookup->frame, generation = lookup->generation, address,
                            unreadable] { frame->FinishLookup(generation, address, unreadable); });
    });
}

void CMainFrame::ShowAddressResult(uint64_t generation, const ResultPathList& list) {
    if (generation != lookupGeneration_)
        return; // a lookup that was cancelled or superseded
    // Servers and shares the lookup added to the frame's document become items of the tree.
    leftView_->SyncAddedNames(*document_);
    if (!list.Empty()) {
        lastAddressLevel_ = std::make_unique<ResourceNode>(list.Front());
        lastAddressLevel_->parent = nullptr;
    }
    ShowChainInViews(list);
}

void CMainFrame::FinishLookup(uint64_t generation, const std::string& address, bool unreadable) {
    if (generation != lookupGeneration_)
        return;
    leftView_->SyncAddedNames(*document_);
    // The lookup walks through the engine, which cannot ask for a login. When it stopped at
    // a network level it could not list, list that level here, where a refused listing asks
    // for a login; with a login given, look the address up once more. Any other failure is
    // shown in words.
    if (!unreadable || lastAddressLevel_ == nullptr ||
        DesktopSession::ServerOf(lastAddressLevel_->path).empty()) {
        EndLookup();
        if (lastAddressLevel_ == nullptr)
            SetMessageText(tr("%1 names nothing that can be shown").arg(ToQString(address)));
        else if (MessageText().startsWith(tr("Looking up")))
            SetMessageText(QString::fromUtf8(IdleMessage));
        return;
    }
    session_->ListInBackground(
        document_, *lastAddressLevel_, ListDirectories, this,
        [this, generation] { return generation == lookupGeneration_; },
        [this, generation, address](ListingOutcome outcome) {
            if (outcome.listing.error == 0) {
                if (outcome.loggedIn) {
                    StartLookup(address, generation);
                    return;
                }
                EndLookup();
                return;
            }
            EndLookup();
            const QString reason = ToQString(outcome.listing.reason);
            leftView_->CancelReveal();
            rowToSelect_.clear();
            rightView_->ShowFailure(*lastAddressLevel_, reason);
            SetMessageText(reason);
        });
}

void CMainFrame::EndLookup() {
    ++lookupGeneration_; // whatever the lookup still reports is dropped
    lookingUp_ = false;
    addressBar_->SetBusy(false);
}

bool CMainFrame::CancelBrowsing() {
    const bool lookup = lookingUp_;
    if (lookup)
        EndLookup();
    rowToSelect_.clear();
    const bool tree = leftView_->CancelListings();
    const bool list = rightView_->CancelListing();
    if (!lookup && !tree && !list)
        return false;
    SetMessageText(tr("Cancelled"));
    return true;
}

void CMainFrame::ShowChainInViews(const ResultPathList& list) {
    std::vector<const ResourceNode*> chain; // the reported node first, the Desktop last
    for (const ResourceNode& node : list)
        chain.push_back(&node);
    if (chain.size() < 2)
        return;
    // From just below the Desktop (the tree's root item) down to the reported node's parent,
    // which becomes the caret: the tree tells this frame, which lists it on the right, and the
    // reported node's row is selected when that listing arrives.
    std::vector<std::string> names;
    for (size_t i = chain.size() - 1; i-- > 1;)
        names.push_back(chain[i]->name);
    rowToSelect_ = chain.front()->name;
    leftView_->RevealPath(leftView_->RootItem(), std::move(names), true);
}

} // namespace quarrow
