/*
 * Sets up the desktop application object and its main window. The constructor sets the
 * application's identity and installs translations for the session's language before any window
 * exists. InitInstance then makes the main window, gives its session the login dialog and shows
 * it, and applies a command-line address once the event loop runs. With QUARROW_TEST_SNAPSHOT set,
 * a chain of timers captures the window and its lists to files and quits, optionally after running
 * a search and polling until it is idle.
 */
#include "app/CQuarrowApp.h"

#include "controls/CAddressBar.h"
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "ui/LoginDialog.h"
#include "views/CQuarrowView.h"
#include "views/ResultTreeModel.h"

#include <QFile>
#include <QIcon>
#include <QScreen>
#include <QTimer>

namespace quarrow {

CQuarrowApp::CQuarrowApp(int& argc, char** argv) : QApplication(argc, argv) {
    SetApplicationIdentity();
    translations_.Install(SessionUiLanguage());
}

CQuarrowApp::~CQuarrowApp() = default;

void CQuarrowApp::SetApplicationIdentity() {
    QCoreApplication::setOrganizationName("Vellumcraft");
    QCoreApplication::setApplicationName("Quarrow");
    QCoreApplication::setApplicationVersion(QUARROW_VERSION);
    QGuiApplication::setApplicationDisplayName("Quarrow");
    QGuiApplication::setDesktopFileName("quarrow");
    QIcon::setFallbackThemeName("Adwaita");
}

bool CQuarrowApp::InitInstance(const QString& address) {
    frame_ = std::make_unique<CMainFrame>();
    frame_->Session().SetLoginPrompt(&LoginDialog::AskOverActiveWindow);
    frame_->show();
    if (!address.isEmpty()) {
        // Shown once the event loop runs, so the window is on screen while it resolves.
        QTimer::singleShot(0, frame_.get(), [this, address] {
            frame_->AddressBar()->SetText(address);
            frame_->GoToAddress(address);
        });
    }
    const QString snapshot = qEnvironmentVariable("QUARROW_TEST_SNAPSHOT");
    if (!snapshot.isEmpty())
        ScheduleSnapshot(snapshot);
    return true;
}

void CQuarrowApp::ScheduleSnapshot(const QString& prefix) {
    // The 1500 ms wait gives the window time to show its address before the screenshot; this is
    // the context object, so nothing runs once the application object is gone.
    QTimer::singleShot(1500, this, [this, prefix] {
        frame_->grab().save(prefix + ".png");
        QFile rows(prefix + ".rows");
        if (rows.open(QIODevice::WriteOnly | QIODevice::Text)) {
            ResourceListModel& model = frame_->RightView()->ListModel();
            for (int row = 0; row < model.RowCount(); ++row)
                rows.write(QByteArray::fromStdString(model.NodeAt(row)->name) + '\n');
        }
        const QString pattern = qEnvironmentVariable("QUARROW_TEST_FIND");
        // Without QUARROW_TEST_FIND the test ends after the first two files; a refused search
        // below ends with exit code 1.
        if (pattern.isEmpty()) {
            QCoreApplication::quit();
            return;
        }
        // Then a search from the left tree's selection, shown expanded in the output panel.
        SearchRequest request;
        request.pattern = pattern.toStdString();
        if (!frame_->StartFind(request)) {
            QCoreApplication::exit(1);
            return;
        }
        // A 50 ms poll, owned by the application, waits for the search engine to go idle. It then
        // stops itself, refreshes and expands the output panel, and allows 300 ms more before the
        // second screenshot and the names are written and the application quits.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, prefix] {
            if (!frame_->Engine().SearchIdle())
                return;
            poll->stop();
            frame_->OutputBar()->Refresh();
            frame_->OutputBar()->ExpandAll();
            QTimer::singleShot(300, this, [this, prefix] {
                frame_->grab().save(prefix + "-search.png");
                QFile results(prefix + ".results");
                if (results.open(QIODevice::WriteOnly | QIODevice::Text))
                    WriteResultNames(*frame_->OutputBar()->Model(), QModelIndex(), results);
                QCoreApplication::quit();
            });
        });
        poll->start(50);
    });
}

// Writes column 0 of every row depth first, each parent before its children and the children
// before the next sibling: A with child A1, then B, gives the lines A, A1, B.
void CQuarrowApp::WriteResultNames(const QAbstractItemModel& model, const QModelIndex& parent,
                                   QFile& out) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex item = model.index(row, 0, parent);
        out.write(item.data().toString().toUtf8() + '\n');
        WriteResultNames(model, item, out);
    }
}

} // namespace quarrow
