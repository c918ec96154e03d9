// The commands of the main window: the actions, the menu, the tool bars and the status bar,
// and the handlers of the commands that are not about browsing.
#include "controls/CAddressBar.h"
#include "frame/CMainFrame.h"
#include "session/QtText.h"
#include "ui/AboutDialog.h"
#include "ui/HelpDialog.h"
#include "views/CLeftView.h"
#include "views/CQuarrowView.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

namespace quarrow {
namespace {

// One row of the Commands table, read only by CreateActions. Each text field is a C string in
// which the empty string means "not set", and prompt holds the status-bar prompt and the tool tip
// separated by a newline, so either half may be empty.
struct CommandText {
    int id;
    const char* text;     // menu text, empty for commands without a menu item
    const char* shortcut; // accelerator
    const char* prompt;   // "status-bar prompt\ntool tip"
    const char* themeIcon;
};

// Texts are the program's own and stay as they are, "Ctlr" included. They are marked for the
// translation files and translated where they are used.
constexpr CommandText Commands[] = {
    {command::New, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&New\tCtlr+N"), "Ctrl+N",
     QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Erase the search result\nNew"), "document-new"},
    {command::Save, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Save...\tCtlr+S"), "Ctrl+S",
     QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Save the search result in a text file\nSave"),
     "document-save"},
    {command::Exit, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "E&xit"), "", "", ""},
    {command::Expand, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Expand"), "", "", ""},
    {command::LaunchExplorer, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Launch Explorer"), "", "",
     ""},
    {command::FindFrom, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Find From..."), "Ctrl+F",
     QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Find from a tree node\nFind From"), "edit-find"},
    {command::PauseFinding, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Pause Finding"), "",
     QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Pause finding\nPause Finding"),
     "media-playback-pause"},
    {command::StopFinding, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Stop Finding"), "",
     QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Stop finding\nStop Finding"), "process-stop"},
    {command::ManageThread, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Manage Thread..."), "", "",
     ""},
    {command::DiskUsage, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Disk &Usage"), "", "", ""},
    {command::ExpandAll, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "E&xpand All"), "", "", ""},
    {command::CollapseAll, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Collapse All"), "", "", ""},
    {command::Options, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Options..."), "",
     QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Options\nOptions"), ""},
    {command::ToolBar, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Tool Bar"), "",
     QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Show or hide the toolbar\nToggle ToolBar"), ""},
    {command::StatusBar, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Status Bar"), "",
     QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Show or hide the status bar\nToggle StatusBar"), ""},
    {command::OutputPanel, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Output Panel"), "",
     QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Show or hide the output panel\nToggle output panel"),
     ""},
    {command::HelpTopics, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Quarrow &Help"), "F1",
     QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Show how to use the program\nHelp"),
     "help-contents"},
    {command::About, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&About Quarrow..."), "", "",
     "help-about"},
    {command::Refresh, "", "F5", "", ""},
    {command::HideOutput, "", "Esc", "", ""}, // inside the output panel only
    {command::RefreshTree, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Refresh"), "", "", ""},
    {command::SmallIcons, "", "", QT_TRANSLATE_NOOP("quarrow::CMainFrame", "\nSmall Icons"),
     "view-list-icons"},
    {command::LargeIcons, "", "", QT_TRANSLATE_NOOP("quarrow::CMainFrame", "\nLarge Icons"),
     "view-grid"},
    {command::ListMode, "", "", QT_TRANSLATE_NOOP("quarrow::CMainFrame", "\nList"), "view-list"},
    {command::Details, "", "", QT_TRANSLATE_NOOP("quarrow::CMainFrame", "\nDetails"),
     "view-list-details"},
    {command::LineUp, "", "", "", ""},
    {command::ViewNothing, "", "", "", ""},
};

// The left tree's context menu: its own texts for the same commands.
constexpr std::pair<int, const char*> TreeMenu[] = {
    {command::Expand, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "&Expand")},
    {command::LaunchExplorer, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Launch &Explorer")},
    {command::FindFrom, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Find From")},
    {command::StopFinding, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Stop Finding")},
    {command::RefreshTree, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Refresh")},
    {command::DiskUsage, QT_TRANSLATE_NOOP("quarrow::CMainFrame", "Disk Usage")},
};

// A text of the tables in the program's language; empty stays empty.
QString Translated(const char* text) {
    // The empty string is tested before tr so an absent field gives a null QString. CreateActions
    // then decides, with isEmpty, which of an action's properties to set.
    return *text == '\0' ? QString() : CMainFrame::tr(text);
}

} // namespace

// Builds one window-owned QAction per Commands row and keeps it in actions_ by id. It then marks
// the toggles, groups the view modes, makes the tree menu's copies and connects the handlers that
// are not about searching. CreateMenus, CreateToolBars and ConnectSearchCommands all look actions
// up in actions_ by id, so this runs before them.
void CMainFrame::CreateActions() {
    for (const CommandText& entry : Commands) {
        auto* action = new QAction(this);
        const QString text = Translated(entry.text);
        // split always yields at least one element, even for a null string, so front() is safe.
        // For example, "Erase the search result\nNew" gives the prompt and the tool tip "New",
        // while "\nSmall Icons" gives an empty prompt and the tool tip "Small Icons".
        const QStringList prompt = Translated(entry.prompt).split('\n');
        // A row without menu text, such as SmallIcons, takes the tool-tip half as its text, so it
        // still has a name. A row with neither, such as LineUp, stays without text.
        if (!text.isEmpty())
            action->setText(text);
        else if (prompt.size() > 1)
            action->setText(prompt[1]);
        if (*entry.shortcut != '\0')
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        if (!prompt.front().isEmpty())
            action->setStatusTip(prompt.front());
        if (prompt.size() > 1) {
            action->setToolTip(prompt[1]);
            action->setIconText(prompt[1]); // a tool-bar button without a theme icon
        }
        if (*entry.themeIcon != '\0')
            action->setIcon(QIcon::fromTheme(QString::fromLatin1(entry.themeIcon)));
        // The id is kept both in the action's data and in its object name, "command" followed by
        // the id, so the action can be found from either without this table.
        action->setData(entry.id);
        action->setObjectName(QString("command%1").arg(entry.id));
        addAction(action); // accelerators work without a menu item
        actions_[entry.id] = action;
    }
    // These toggle on trigger. The ToolBar and StatusBar handlers below receive the new checked
    // state as triggered's bool and show or hide their bar to match it.
    for (int id :
         {command::PauseFinding, command::ToolBar, command::StatusBar, command::OutputPanel})
        actions_[id]->setCheckable(true);
    // A QActionGroup is exclusive by default, so checking one of the four modes unchecks the other
    // three. LineUp and ViewNothing stay outside the group and never show a check.
    auto* modes = new QActionGroup(this);
    for (int id : {command::SmallIcons, command::LargeIcons, command::ListMode, command::Details}) {
        actions_[id]->setCheckable(true);
        modes->addAction(actions_[id]);
    }

    // Each copy has the tree menu's own text but only forwards to the main action's trigger. The
    // handlers connected below therefore run for both, and a disabled main action ignores the
    // forwarded trigger.
    for (const auto& [id, text] : TreeMenu) {
        auto* action = new QAction(Translated(text), this);
        action->setObjectName(QString("treeCommand%1").arg(id));
        QAction* target = actions_[id];
        connect(action, &QAction::triggered, target, &QAction::trigger);
        contextActions_[id] = action;
    }

    // The handler may take no argument or triggered's bool. connect drops the argument for a
    // lambda that does not take one.
    const auto on = [this](int id, auto handler) {
        connect(actions_[id], &QAction::triggered, this, handler);
    };
    on(command::Exit, [this] { close(); });
    on(command::Expand, [this] { leftView_->OnExpand(); });
    on(command::LaunchExplorer, [this] { OnLaunchExplorer(); });
    on(command::RefreshTree, [this] {
        session_->RediscoverServers(); // announced servers are probed again, as listed ones are
        leftView_->OnRefresh();
    });
    on(command::Refresh, [this] { OnRefresh(); });
    on(command::About, [this] { AboutDialog::Show(this); });
    on(command::HelpTopics, [this] { ShowHelp(); });
    on(command::ToolBar, [this](bool shown) { toolBar_->setVisible(shown); });
    on(command::StatusBar, [this](bool shown) { statusBar()->setVisible(shown); });
    // LineUp and ViewNothing also go through OnViewMode, which arranges the icons for LineUp and
    // returns without doing anything for ViewNothing.
    for (int id : {command::SmallIcons, command::LargeIcons, command::ListMode, command::Details,
                   command::LineUp, command::ViewNothing})
        on(id, [this, id] { OnViewMode(id); });
    CreateTreemapCommand();
    // The search commands and the output panel's are connected by ConnectSearchCommands.
}

// Fills the menu bar from actions_, so a menu item shares its text, shortcut and enabled or
// checked state with any tool-bar button for the same command. Each menu refreshes those states
// through UpdateCommands just before it opens.
void CMainFrame::CreateMenus() {
    const auto add = [this](QMenu* menu, int id) { menu->addAction(actions_[id]); };
    QMenu* file = menuBar()->addMenu(tr("&File"));
    add(file, command::New);
    add(file, command::Save);
    file->addSeparator();
    add(file, command::Exit);
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    add(edit, command::Expand);
    add(edit, command::LaunchExplorer);
    edit->addSeparator();
    add(edit, command::FindFrom);
    add(edit, command::PauseFinding);
    add(edit, command::StopFinding);
    add(edit, command::ManageThread);
    add(edit, command::DiskUsage);
    edit->addSeparator();
    add(edit, command::ExpandAll);
    add(edit, command::CollapseAll);
    edit->addSeparator();
    add(edit, command::Options);
    QMenu* view = menuBar()->addMenu(tr("&View"));
    add(view, command::ToolBar);
    add(view, command::StatusBar);
    add(view, command::OutputPanel);
    // Treemap has no row in Commands. Its action comes from CreateTreemapCommand, which
    // CreateActions calls, so CreateActions must have run first.
    add(view, command::Treemap);
    QMenu* help = menuBar()->addMenu(tr("&?"));
    add(help, command::HelpTopics);
    help->addSeparator();
    add(help, command::About);
    for (QMenu* menu : {file, edit, view, help})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);

    // The tree gets the copies from contextActions_, not the main actions, so its menu shows the
    // TreeMenu texts while triggering the same commands.
    leftView_->SetContextMenuActions(
        {contextActions_[command::Expand], contextActions_[command::LaunchExplorer], nullptr,
         contextActions_[command::FindFrom], contextActions_[command::StopFinding], nullptr,
         contextActions_[command::RefreshTree], contextActions_[command::DiskUsage]});
    // The tree's menu is refreshed before opening, like the menu bar's, so its copies' targets are
    // up to date when clicked.
    connect(leftView_->ContextMenu(), &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
}

// Buttons reuse the actions from actions_. A command whose row has a tool tip but no theme icon
// shows its icon text, which CreateActions set from the tool-tip half.
void CMainFrame::CreateToolBars() {
    toolBar_ = addToolBar(tr("Tool Bar"));
    toolBar_->setObjectName("toolBar");
    const auto add = [this](int id) { toolBar_->addAction(actions_[id]); };
    add(command::New);
    add(command::Save);
    toolBar_->addSeparator();
    add(command::FindFrom);
    add(command::PauseFinding);
    add(command::StopFinding);
    toolBar_->addSeparator();
    add(command::LargeIcons);
    add(command::SmallIcons);
    add(command::ListMode);
    add(command::Details);
    toolBar_->addSeparator();
    add(command::About);

    // The address bar sits beside the tool bar, as the second band of the top bar.
    addressToolBar_ = addToolBar(tr("Address"));
    addressToolBar_->setObjectName("addressToolBar");
    addressBar_ = new CAddressBar(addressToolBar_);
    addressToolBar_->addWidget(addressBar_);
    // Escape in the address bar ends the lookup and the listings under way (the views take
    // their own Escape).
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), addressBar_, nullptr, nullptr,
                                 Qt::WidgetWithChildrenShortcut);
    // The shortcut's context is the address bar with its children, so an Escape pressed while a
    // view has focus never reaches this handler.
    connect(cancel, &QShortcut::activated, this, [this] { CancelBrowsing(); });
    // The search band is added after the address band, so it follows it in the top tool bar area.
    CreateQuickSearch();
}

void CMainFrame::CreateStatusBar() {
    // The pane starts with the idle text. SetMessageText replaces it later with messages and run
    // progress.
    messagePane_ = new QLabel(IdleMessage(), this);
    messagePane_->setObjectName("messagePane");
    // Stretch factor 1 gives the message pane all spare width, which pushes the permanent
    // indicators to the right edge.
    statusBar()->addWidget(messagePane_, 1);
    // The keyboard's lock states, as short as the keys' names.
    capsIndicator_ = new QLabel(tr("CAP"), this);
    numIndicator_ = new QLabel(tr("NUM"), this);
    scrollIndicator_ = new QLabel(tr("SCRL"), this);
    for (QLabel* indicator : {capsIndicator_, numIndicator_, scrollIndicator_}) {
        // The indicators start disabled, so they appear greyed until something enables them.
        indicator->setEnabled(false);
        statusBar()->addPermanentWidget(indicator);
    }
}

// Maps a view-mode command to CQuarrowView's mode, and returns at once when there is no right
// view. LineUp only arranges the icons and any other id is ignored, so only the four mode commands
// reach the code after the switch.
void CMainFrame::OnViewMode(int commandId) {
    if (rightView_ == nullptr)
        return;
    int mode = -1;
    switch (commandId) {
    case command::SmallIcons:
        mode = CQuarrowView::SmallIcons;
        break;
    case command::LargeIcons:
        mode = CQuarrowView::LargeIcons;
        break;
    case command::ListMode:
        mode = CQuarrowView::List;
        break;
    case command::Details:
        mode = CQuarrowView::Details;
        break;
    case command::LineUp:
        rightView_->ArrangeIcons();
        return;
    default:
        return; // 59413 does nothing
    }
    // The old mode is read before the new one is set, so OnViewModeChanged sees both. Choosing
    // Details while in List calls it with List and Details, then UpdateCommands moves the check
    // mark.
    const int old = rightView_->ControlMode();
    rightView_->SetControlMode(mode);
    rightView_->OnViewModeChanged(old, mode);
    UpdateCommands();
}

void CMainFrame::ShowHelp() {
    // The dialog is created on first use and kept, parented to the window. Later calls only show
    // it again and bring it to the front with raise and activateWindow.
    if (help_ == nullptr)
        help_ = new HelpDialog(this);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void CMainFrame::OnLaunchExplorer() {
    // The item of the last context menu, also when the command comes from the Edit menu.
    const ResourceNode* node = leftView_->ContextNode();
    if (node == nullptr)
        return;
    // A path with no URL and a file manager that refuses the URL both end in the same status
    // message naming the path.
    const QUrl url = DesktopSession::UrlForPath(node->path);
    if (url.isEmpty() || !session_->OpenUrl(url))
        SetMessageText(tr("The file manager could not open %1").arg(ToQString(node->path)));
}

void CMainFrame::OnRefresh() {
    // F5 probes the servers again and then relists the right view through ListChildren with
    // nullptr.
    session_->RediscoverServers();
    rightView_->ListChildren(nullptr);
}

} // namespace quarrow
