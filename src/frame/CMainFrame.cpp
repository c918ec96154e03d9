#include "frame/CMainFrame.h"

#include "catalog/CatalogLister.h"
#include "controls/CAddressBar.h"
#include "frame/COutputBar.h"
#include "frame/LiveResults.h"
#include "frame/TreemapFrame.h"
#include "session/KindIcons.h"
#include "session/ProfileSettings.h"
#include "views/CLeftView.h"
#include "views/CQuarrowView.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

namespace quarrow {

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), session_(std::make_unique<DesktopSession>()),
      document_(session_->Document()), engine_(std::make_unique<SearchEngine>(*document_)) {
    setObjectName("mainFrame");
    setWindowIcon(ApplicationIcon());
    ReadSettings();
    session_->SetNetworkTimeout(searchTimeout);

    CreateActions();
    CreateToolBars();
    CreateStatusBar();

    // The client area: the left tree and the right list side by side.
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("splitter");
    leftView_ = new CLeftView(*session_, splitter_);
    rightView_ = new CQuarrowView(*session_, document_, splitter_);
    splitter_->addWidget(leftView_);
    splitter_->addWidget(rightView_);
    splitter_->setStretchFactor(1, 1);
    setCentralWidget(splitter_);
    CreateMenus();
    ConnectViews();
    CreateOutputBar();
    ConnectSearchCommands();
    CreateCatalog();
    CreateLiveResults();

    resize(900, 600);
    if (const std::optional<QRect> placed = RectFromText(windowPos))
        setGeometry(*placed);
    splitter_->setSizes(
        {std::max(0, columnSplitterWidth), std::max(100, width() - columnSplitterWidth)});
    PlaceOutputBar();
    UpdateTitle(QString());

    // The commands are brought up to date when idle, as menus and tool bars expect.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &CMainFrame::UpdateCommands);
    idle->start(250);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && (now == leftView_ || leftView_->isAncestorOf(now)))
            leftViewActive_ = true;
        else if (now != nullptr && rightView_->isAncestorOf(now))
            leftViewActive_ = false;
    });
    qApp->installEventFilter(this);
    UpdateCommands();
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    // No run may outlive the window that shows it.
    engine_->OnStopFinding();
    engine_->WaitUntilIdle();
    engine_->Results().ClearResults();
    WriteSettings();
    // The catalog's reading and watches end with the window, before the session they list
    // through.
    engine_->SetFolderLister(nullptr);
    liveResults_.reset();
    runLister_.reset();
    runCatalog_.reset();
    catalog_.reset();
    // The treemap and the panel's model read the engine's tree: they go first.
    delete treemap_;
    treemap_ = nullptr;
    delete outputBar_;
    outputBar_ = nullptr;
    // The views go before the session and the documents they list through.
    delete splitter_;
    splitter_ = nullptr;
}

QAction* CMainFrame::Action(int commandId) const {
    const auto found = actions_.find(commandId);
    return found != actions_.end() ? found->second : nullptr;
}

QAction* CMainFrame::ContextAction(int commandId) const {
    const auto found = contextActions_.find(commandId);
    return found != contextActions_.end() ? found->second : nullptr;
}

FrameFlags CMainFrame::Flags() const {
    FrameFlags flags;
    flags.searching = engine_->Searching();
    flags.searchIdle = engine_->SearchIdle();
    flags.paused = engine_->Paused();
    flags.resultsEmpty = engine_->Results().Empty();
    flags.rightViewExists = rightView_ != nullptr;
    flags.rightViewMode = rightView_ != nullptr ? rightView_->ControlMode() : 0;
    flags.toolBarShown = toolBar_ != nullptr && !toolBar_->isHidden();
    flags.statusBarShown = !statusBar()->isHidden();
    flags.outputShown = outputBar_ != nullptr && !outputBar_->isHidden();
    flags.leftViewActive = leftViewActive_;
    return flags;
}

void CMainFrame::UpdateCommands() {
    const FrameFlags flags = Flags();
    for (const auto& table : {&actions_, &contextActions_})
        for (const auto& [id, action] : *table) {
            const CommandState state = StateOf(id, flags);
            action->setEnabled(state.enabled);
            if (action->isCheckable())
                action->setChecked(state.checked);
        }
}

QString CMainFrame::MessageText() const {
    const QString temporary = statusBar()->currentMessage();
    return temporary.isEmpty() ? messagePane_->text() : temporary;
}

QString CMainFrame::IdleMessage() {
    return tr("Ready");
}

void CMainFrame::SetMessageText(const QString& text) {
    statusBar()->clearMessage();
    messagePane_->setText(text);
}

void CMainFrame::UpdateTitle(const QString& documentTitle) {
    setWindowTitle(documentTitle.isEmpty() ? QStringLiteral("Quarrow")
                                           : documentTitle + QStringLiteral(" - Quarrow"));
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // A prompt shows over the message pane; when it ends the pane's own message shows
        // again, so that a failure stays readable until something else is said.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (tip.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(tip);
        return true;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // The lock-key indicators follow the lock keys as the program sees them pressed; Qt
    // offers no query of the lock state itself, so they start off.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QLabel* indicator = key == Qt::Key_CapsLock     ? capsIndicator_
                            : key == Qt::Key_NumLock    ? numIndicator_
                            : key == Qt::Key_ScrollLock ? scrollIndicator_
                                                        : nullptr;
        if (indicator != nullptr && !static_cast<QKeyEvent*>(event)->isAutoRepeat() &&
            watched == QApplication::focusWidget())
            indicator->setEnabled(!indicator->isEnabled());
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace quarrow
