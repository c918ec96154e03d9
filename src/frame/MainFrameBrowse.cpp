// Browsing in the main window: the left tree's caret shown in the address bar, the status bar
// and the right list; a double-clicked row opened in the tree; a typed address shown in both
// views, looked up in the background.
#include "controls/CAddressBar.h"
#include "frame/CMainFrame.h"
#include "platform/FailureText.h"
#include "resources/AddressForms.h"
#include "resources/NodeChain.h"
#include "search/AddressLookup.h"
#include "session/FailureMessage.h"
#include "session/NodeTexts.h"
#include "session/QtText.h"
#include "views/CLeftView.h"
#include "views/CQuarrowView.h"

#include <QCoreApplication>
#include <QPointer>
#include <cerrno>
#include <vector>

namespace quarrow {

// What the lookup of an address found, handed from its thread to the user-interface thread.
struct AddressOutcome {
    bool reached = false; // the whole address: the views may show it
    // The level shown: names from just below the Desktop down to it, and for a file the
    // file's row in it (the level is then the file's folder).
    std::vector<std::string> names;
    std::string row;
    ResultPathList last;   // the deepest level the walk reported, with its chain
    std::string failure;   // why the engine found no such address ("ADDRESS: why")
    AddressCheck problem;  // what makes a typed network address one no server could answer
    int error = 0;         // the errno of the last level that could not be listed
    std::string errorPath; // that level's path
};

namespace {

// Keeps the deepest level a lookup reached and the last place it could not list, on the
// lookup's thread.
class OutcomeReporter : public WalkReporter {
public:
    explicit OutcomeReporter(AddressOutcome& outcome) : outcome_(outcome) {}
    void Found(ResultPathList list) override { outcome_.last = std::move(list); }
    void Skipped(const std::string& path, int error) override {
        outcome_.error = error;
        outcome_.errorPath = path;
    }

private:
    AddressOutcome& outcome_;
};

// The status bar's words for an address that cannot be shown, in the form of the engine's own
// ("ADDRESS: why"), which share the bar: one text, so that a language may order and punctuate it.
QString LookupFailure(const std::string& address, const QString& why) {
    return QCoreApplication::translate("quarrow::CMainFrame", "%1: %2")
        .arg(ToQString(address), why);
}

std::vector<std::string> NamesBelowDesktop(const ResultPathList& list) {
    std::vector<std::string> names; // the reported node first, the Desktop last
    for (const ResourceNode& node : list)
        names.push_back(node.name);
    if (!names.empty())
        names.pop_back();
    return {names.rbegin(), names.rend()};
}

// Reads address the way the command line does, then follows it level by level as the views
// will; runs on a background thread with the frame's document.
AddressOutcome LookUp(CQuarrowDoc& document, const std::string& address) {
    AddressOutcome outcome;
    if (const std::optional<std::string> networkPath = NetworkPathOf(address)) {
        outcome.problem = CheckNetworkPath(*networkPath);
        if (outcome.problem.problem != AddressProblem::None)
            return outcome;
    }
    NodeChain chain;
    if (!ChainForAddress(document, address, chain, outcome.failure))
        return outcome;
    const ResourceNode& target = *chain.Target();
    if (target.parent == nullptr || target.parent->parent == nullptr) {
        // The Desktop, or one of its children by name: nothing to walk.
        outcome.reached = true;
        if (target.parent != nullptr)
            outcome.names.push_back(target.name);
        return outcome;
    }
    std::string walked = address; // a network address walks as typed
    if (!target.path.starts_with("//")) {
        // A local path walks absolute, "~" and relative forms resolved; a file by its folder.
        walked = target.kind == NodeKind::File ? target.parent->path : target.path;
        if (target.kind == NodeKind::File)
            outcome.row = target.name;
        if (walked.size() > 1 && walked.ends_with('/'))
            walked.pop_back();
    }
    outcome.failure.clear();
    OutcomeReporter reporter(outcome);
    outcome.reached = AddressLookup(document).Resolve(walked, reporter) && !outcome.last.Empty();
    if (outcome.reached)
        outcome.names = NamesBelowDesktop(outcome.last);
    return outcome;
}

} // namespace

void CMainFrame::ConnectViews() {
    connect(leftView_, &CLeftView::nodeSelected, this, &CMainFrame::ShowSelectedNode);
    connect(rightView_, &CQuarrowView::rowClicked, this,
            [this](ResourceNode* node) { ShowNodeStatus(*node); });
    connect(rightView_, &CQuarrowView::rowOpened, this, &CMainFrame::OpenListItem);
    connect(rightView_, &CQuarrowView::titleChanged, this, &CMainFrame::UpdateTitle);
    connect(rightView_, &CQuarrowView::statusMessage, this, &CMainFrame::SetMessageText);
    connect(rightView_, &CQuarrowView::parentRequested, leftView_, &CLeftView::GoToParent);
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
        // The bar shows where the tree is, also when the caret was already there.
        if (const ResourceNode* node = leftView_->NodeOf(leftView_->currentIndex());
            reached && node)
            addressBar_->SetText(ToQString(node->path));
        rowToSelect_.clear();
    });
    connect(session_.get(), &DesktopSession::engineMessage, this, &CMainFrame::SetMessageText);
    announcedServersTimer_ = new QTimer(this);
    announcedServersTimer_->setSingleShot(true);
    announcedServersTimer_->setInterval(250);
    connect(announcedServersTimer_, &QTimer::timeout, this, &CMainFrame::ShowAnnouncedServers);
    connect(session_.get(), &DesktopSession::announcedServersChanged, announcedServersTimer_,
            qOverload<>(&QTimer::start));
}

void CMainFrame::ShowAnnouncedServers() {
    leftView_->RefreshAnnouncedServers();
    ShowAnnouncedServersInList();
}

void CMainFrame::ShowAnnouncedServersInList() {
    const ResourceNode* listed = rightView_->ListedNode();
    if (listed == nullptr || !FactsOf(listed->kind).listsAnnouncedServers)
        return;
    // A listing under way may have read the servers before the change: the list is listed
    // again once it is done.
    if (rightView_->Busy())
        QTimer::singleShot(250, this, &CMainFrame::ShowAnnouncedServersInList);
    else
        rightView_->Relist();
}

void CMainFrame::ShowSelectedNode(ResourceNode* node, const QModelIndex& item) {
    if (node == nullptr)
        return;
    addressBar_->SetText(ToQString(node->path));
    ShowNodeStatus(*node);
    rightView_->ListChildren(node, item);
}

void CMainFrame::ShowNodeStatus(const ResourceNode& node) {
    const QString name = ShownName(node);
    const QString comment = ShownComment(node);
    // A comment that is empty or only repeats the name (a fixed node's does) says nothing.
    if ((node.flags & HasComment) != 0 && !comment.isEmpty() && comment != name)
        SetMessageText(QString("%1 (%2)").arg(name, comment));
    else
        SetMessageText(name);
}

void CMainFrame::OpenListItem(ResourceNode* node, const QModelIndex& treeItem) {
    // node is a row of the right list, which refills: the tree reveals a copy of its name.
    if (node != nullptr)
        leftView_->ExpandAndSelectChild(treeItem, node->name);
}

void CMainFrame::OnAddressEntered() {
    std::string typed = addressBar_->Text().toStdString();
    // A login written into the address is kept for its server for this session (never in the
    // settings) and the address goes on without it: the password is never shown or stored.
    if (const std::optional<AddressLogin> login = TakeAddressLogin(typed)) {
        if (login->hasPassword)
            session_->Logins().SetForServer(login->server,
                                            {login->user, login->domain, login->password});
        addressBar_->SetText(ToQString(typed));
    }
    const QString text = ToQString(typed);
    GoToAddress(text);
    enteredAddress_ = text;
}

void CMainFrame::GoToAddress(const QString& text) {
    EndLookup(); // a lookup still under way is dropped
    enteredAddress_.clear();
    lookingUp_ = true;
    addressBar_->SetBusy(true);
    lookupMessage_ = tr("Looking up %1…").arg(text);
    SetMessageText(lookupMessage_);
    // A fixed node's name as the tree shows it stands for its address, which keeps English.
    const QString fixed = FixedNameShownAs(text);
    StartLookup((fixed.isEmpty() ? text : fixed).toStdString(), lookupGeneration_);
}

void CMainFrame::StartLookup(const std::string& address, uint64_t generation) {
    // The lookup lists servers and folders, which can take long: it runs on a background
    // thread, and this thread shows what it found when it ends.
    const std::shared_ptr<CQuarrowDoc> document = document_;
    DesktopSession* session = session_.get(); // waits for its background work before it goes
    const QPointer<QObject> guard = this;     // the frame, while it exists
    session_->Run([session, guard, frame = this, document, address, generation] {
        auto outcome = std::make_shared<AddressOutcome>(LookUp(*document, address));
        // Runs only while guard holds.
        session->Post(guard, [frame, generation, address, outcome] {
            frame->FinishLookup(generation, address, *outcome);
        });
    });
}

void CMainFrame::FinishLookup(uint64_t generation, const std::string& address,
                              const AddressOutcome& outcome) {
    if (generation != lookupGeneration_)
        return; // a lookup that was cancelled or superseded
    // Servers and shares the lookup added to the frame's document become items of the tree.
    leftView_->SyncAddedNames(*document_);
    if (outcome.reached) {
        EndLookup();
        if (!enteredAddress_.isEmpty()) {
            // A login written in the address is never stored with it.
            std::string remembered = enteredAddress_.toStdString();
            TakeAddressLogin(remembered);
            addressBar_->Remember(ToQString(remembered));
        }
        enteredAddress_.clear();
        if (MessageText() == lookupMessage_) // nothing else was said meanwhile
            SetMessageText(IdleMessage());
        ShowLevelInViews(outcome.names, outcome.row);
        return;
    }
    std::string shown = address; // a login written in the address stays out of the message
    TakeAddressLogin(shown);
    if (outcome.problem.problem != AddressProblem::None) {
        FailLookup(LookupFailure(shown, AddressProblemMessage(outcome.problem)));
        return;
    }
    if (!outcome.failure.empty()) {
        FailLookup(ShownMessage(outcome.failure));
        return;
    }
    const int timeout = document_->Network().TimeoutSeconds();
    if ((outcome.error == EACCES || outcome.error == EPERM) && !outcome.last.Empty() &&
        !ServerOfPath(outcome.errorPath).empty()) {
        // The lookup walks through the engine, which cannot ask for a login. A network level
        // that refused it is listed once more here, where a refused listing asks for one; with
        // a login given, the address is looked up again.
        session_->ListInBackground(
            document_, outcome.last.Front(), ListDirectories, this,
            [this, generation] { return generation == lookupGeneration_; },
            [this, generation, address, shown, timeout](ListingOutcome listed) {
                if (listed.listing.error == 0 && listed.loggedIn) {
                    StartLookup(address, generation);
                    return;
                }
                const int error = listed.listing.error != 0 ? listed.listing.error : EACCES;
                FailLookup(LookupFailure(shown, FailureMessage(error, address, timeout)));
            });
        return;
    }
    if (outcome.error != 0)
        FailLookup(LookupFailure(shown, FailureMessage(outcome.error, outcome.errorPath, timeout)));
    else
        FailLookup(LookupFailure(shown, FailureMessage(ENOENT, address, timeout)));
}

void CMainFrame::FailLookup(const QString& why) {
    EndLookup();
    rowToSelect_.clear();
    SetMessageText(why);
    if (!enteredAddress_.isEmpty())
        addressBar_->ShowRejected(enteredAddress_);
    enteredAddress_.clear();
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
    ShowLevelInViews(NamesBelowDesktop(list), {});
}

void CMainFrame::ShowLevelInViews(std::vector<std::string> names, std::string row) {
    // The tree goes down from its root item (the Desktop) and tells this frame of the caret,
    // which lists it on the right; the row is selected when that listing arrives.
    if (row.empty() && !names.empty()) {
        row = std::move(names.back());
        names.pop_back();
    }
    rowToSelect_ = std::move(row);
    leftView_->RevealPath(leftView_->RootItem(), std::move(names), true);
}

} // namespace quarrow
