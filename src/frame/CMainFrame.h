#pragma once

#include "frame/CommandState.h"
#include "resources/QuarrowDoc.h"
#include "search/ResultPathList.h"
#include "search/SearchEngine.h"
#include "session/DesktopCatalog.h"
#include "session/DesktopSession.h"

#include <QMainWindow>
#include <QModelIndex>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QSplitter;
class QToolBar;

namespace quarrow {

class CAddressBar;
struct AddressOutcome;
class CatalogLister;
class COutputBar;
class QuickSearchBar;
class CLeftView;
class HelpDialog;
class LiveResults;
class SkippedPlacesDialog;
class CQuarrowView;
class TreemapFrame;

// The main window: the tool bar and the address bar at the top, the splitter with the left
// tree (CLeftView) and the right list (CQuarrowView), the status bar, the menu, and the
// commands as QActions keyed by their command numbers. It owns the desktop session, which
// holds the frame's document (the right list, address lookups and searches list through it),
// and the SearchEngine. The program gives the session its login prompt. It reads the "UI" settings
// when created and writes them when destroyed. User-interface thread only. The output panel
// (COutputBar) shows the engine's results; the engine's notifications only set flags that a timer
// on this thread turns into status text and command states.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    [[nodiscard]] DesktopSession& Session() { return *session_; }
    [[nodiscard]] CQuarrowDoc& Document() { return *document_; }
    [[nodiscard]] SearchEngine& Engine() { return *engine_; }
    // The user's catalog: indexed places answer searches and disk usage from it.
    [[nodiscard]] DesktopCatalog& UserCatalog() { return *catalog_; }
    // What the last run listed through; null when it had no catalog.
    [[nodiscard]] const CatalogLister* RunLister() const { return runLister_.get(); }
    // When what the last run gave of the start node at path from the catalog was last seen
    // to hold (seconds since 1970); none when the run walked it.
    [[nodiscard]] std::optional<int64_t> CatalogVerified(const std::string& path) const;
    [[nodiscard]] CLeftView* LeftView() const { return leftView_; }
    [[nodiscard]] CQuarrowView* RightView() const { return rightView_; }
    [[nodiscard]] CAddressBar* AddressBar() const { return addressBar_; }
    [[nodiscard]] QuickSearchBar* QuickSearch() const { return quickSearch_; }
    [[nodiscard]] QAction* Action(int commandId) const;
    [[nodiscard]] QAction* ContextAction(int commandId) const;
    [[nodiscard]] QString MessageText() const;

    // The flags the enabling rules read, and the one place that applies them to every action.
    [[nodiscard]] FrameFlags Flags() const;
    void UpdateCommands();

    // Browsing.
    void ShowSelectedNode(ResourceNode* node, const QModelIndex& item);
    void ShowNodeStatus(const ResourceNode& node);
    void OpenListItem(ResourceNode* node, const QModelIndex& treeItem);
    void OnLaunchExplorer();
    // Shows the program's help beside the window (F1).
    void ShowHelp();
    [[nodiscard]] HelpDialog* Help() const { return help_; }
    void OnRefresh();
    void OnViewMode(int commandId);
    // Shows an address in both views, in any form the command line takes (local paths, "~",
    // network addresses, the Desktop's names): looks it up through the frame's document on a
    // background thread and returns at once, while the address bar shows that the lookup is
    // busy. The views move only when the whole address was reached; otherwise the status bar
    // says what failed and why. Escape, another address or a caret move in the tree ends the
    // lookup: what it still reports is dropped.
    void GoToAddress(const QString& text);
    // Whether an address lookup is under way.
    [[nodiscard]] bool LookingUp() const { return lookingUp_; }
    // Ends the address lookup and drops the listings of both views under way (what Escape
    // does first); false when there was none.
    bool CancelBrowsing();

    void SetMessageText(const QString& text);

    // Searching. StartFind and SaveResultsTo are the commands' work without their dialogs;
    // both show a message box when they fail and return false.
    [[nodiscard]] COutputBar* OutputBar() const { return outputBar_; }
    void OnFindFrom();
    bool StartFind(const SearchRequest& request);
    void OnDiskUsage();
    void OnSave();
    bool SaveResultsTo(const QString& fileName);
    void OnOptions();
    void OnManageThread();
    // Lists the places the last run could not read, in a window that stays beside this one.
    void ShowSkippedPlaces();
    [[nodiscard]] SkippedPlacesDialog* SkippedDialog() const { return skippedDialog_; }
    // Shows the result tree as a treemap in a window beside this one, whose items and the
    // output panel's select each other.
    void ShowTreemap();
    [[nodiscard]] TreemapFrame* Treemap() const { return treemap_; }
    // Shows a result in both views: a file in the left tree's folder and the right list's row,
    // a container through GoToAddress.
    void LocateResult(ResultItemId item);
    // Takes what the engine published: status text, results, the end of a run.
    void PollSearch();

    // The "UI" settings as read at creation.
    int columnSplitterWidth = 200;
    QString windowPos;
    QString outputFloatingPos;
    int outputVisibility = 1;
    int outputMode = 1;
    int workerCount = 5;
    int searchTimeout = 30;
    // The bounds of every walk and listing (TreeLimits), from the settings and Options.
    int nestingLimit = 100000;
    int listingLimit = 1000000;
    bool diskUsageAllocated = false; // Disk Usage counts allocated space, not apparent sizes
    // The catalog's settings: how often live places are checked for what no watch told, and
    // the bound of its file.
    int catalogCheckMinutes = 60;
    int catalogMaxMegabytes = static_cast<int>(Catalog::DefaultMaxBytes >> 20);

Q_SIGNALS:
    // Folders of places the catalog keeps live were read again after changes in them.
    void catalogFoldersChanged(const std::vector<std::string>& folders);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString IdleMessage(); // the message pane when nothing is said
    // The engine's status in the program's language.
    static QString StatusMessage(const SearchStatus& status);
    void ReadSettings();
    void WriteSettings();
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void ConnectViews();
    void OnAddressEntered();
    // Lists the network's upper levels again in both views, for the servers announced since.
    void ShowAnnouncedServers();
    void ShowAnnouncedServersInList();
    void UpdateTitle(const QString& documentTitle);
    void CreateOutputBar();
    void CreateTreemapCommand();
    // The tool bar's search field over the indexed places, and the whole search it asks for.
    void CreateQuickSearch();
    void StartQuickSearchRun(const QString& pattern, bool regularExpression);
    void PlaceOutputBar();
    void ConnectSearchCommands();
    void CreateCatalog();
    // Open results follow what the catalog reads again: runs note what they asked for.
    void CreateLiveResults();
    void NoteLiveRun(const std::vector<const ResourceNode*>& starts, bool diskUsage,
                     const SearchRequest& request);
    void FollowCatalog(const std::vector<std::string>& folders);
    // The settings the catalog runs with, as the members say.
    [[nodiscard]] DesktopCatalog::Settings CatalogSettings() const;
    // Lists the next run's start nodes through the catalog where it holds them; run starts the
    // run and says whether it did. The engine must be idle.
    bool StartThroughCatalog(const std::vector<const ResourceNode*>& starts,
                             const std::function<bool()>& run);
    // Shows the level that names lead to (each below the one before, from just below the
    // Desktop): its parent becomes the tree's caret and its row is selected on the right; with
    // a row, the last level becomes the caret and that row of it is selected.
    void ShowLevelInViews(std::vector<std::string> names, std::string row);
    // The same for the reported node of list (the Desktop last).
    void ShowChainInViews(const ResultPathList& list);
    // The lookup of address on a background thread; what it found comes back to FinishLookup
    // while generation is lookupGeneration_.
    void StartLookup(const std::string& address, uint64_t generation);
    void FinishLookup(uint64_t generation, const std::string& address,
                      const AddressOutcome& outcome);
    // Ends the lookup with why the address cannot be shown: the views stay where they are, and
    // a typed address stays in the bar, selected, to be corrected.
    void FailLookup(const QString& why);
    void EndLookup();

    std::unique_ptr<DesktopSession> session_;
    // The session's document, shared with the listings and lookups under way.
    std::shared_ptr<CQuarrowDoc> document_;
    std::unique_ptr<SearchEngine> engine_;
    std::unique_ptr<DesktopCatalog> catalog_;
    // The catalog the last run listed through and its lister, kept until the next run starts.
    std::shared_ptr<Catalog> runCatalog_;
    std::unique_ptr<CatalogLister> runLister_;
    // The last run's start nodes given from the catalog, by path: whether their place was
    // live, and when their own listing was read.
    struct CatalogStart {
        bool live = false;
        int64_t readAt = 0;
    };
    std::map<std::string, CatalogStart> catalogStarts_;
    std::unique_ptr<LiveResults> liveResults_; // ends before the catalog and the session
    int64_t runStarted_ = 0;                   // seconds since 1970
    QString runNote_; // said with the last run's state: its catalog was passed by

    std::map<int, QAction*> actions_;        // owned by this window (Qt parent)
    std::map<int, QAction*> contextActions_; // the left tree's menu entries, same commands
    QSplitter* splitter_ = nullptr;
    CLeftView* leftView_ = nullptr;
    CQuarrowView* rightView_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QToolBar* addressToolBar_ = nullptr;
    CAddressBar* addressBar_ = nullptr;
    QuickSearchBar* quickSearch_ = nullptr; // in the tool bar; owned (Qt child)
    QLabel* messagePane_ = nullptr;
    QLabel* capsIndicator_ = nullptr;
    QLabel* numIndicator_ = nullptr;
    QLabel* scrollIndicator_ = nullptr;
    COutputBar* outputBar_ = nullptr; // owned (Qt child), deleted before the engine

    // What the search side keeps: the way to the places the last run could not read, and the
    // Find Files options last confirmed (offered again by the next Find From).
    QLabel* skippedLink_ = nullptr;                // in the status bar; owned (Qt child)
    SkippedPlacesDialog* skippedDialog_ = nullptr; // owned (Qt child), made when first shown
    HelpDialog* help_ = nullptr;                   // owned (Qt child), made when first shown
    // Owned (Qt child), made when first shown; deleted before the engine, whose tree it reads.
    TreemapFrame* treemap_ = nullptr;
    SearchRequest lastFind_;

    // Set by the engine's notifications on any thread, cleared by PollSearch.
    struct SearchSignals {
        std::atomic<bool> statusChanged{false};
        std::atomic<bool> finished{false};
    };
    std::shared_ptr<SearchSignals> searchSignals_ = std::make_shared<SearchSignals>();
    bool leftViewActive_ = true;
    // The text typed in the address bar for the lookup under way; empty for other lookups.
    QString enteredAddress_;
    QString lookupMessage_;         // what the message pane said when the last lookup began
    uint64_t lookupGeneration_ = 0; // of the lookup whose reports are wanted
    bool lookingUp_ = false;
    std::string rowToSelect_; // the reported node's row, once the tree reached its parent
    // Announcements come in bursts: the views list again once per burst.
    QTimer* announcedServersTimer_ = nullptr;
};

} // namespace quarrow
