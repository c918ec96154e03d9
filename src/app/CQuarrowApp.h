#pragma once

#include "app/UiTranslations.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <memory>

namespace quarrow {

class CMainFrame;

// The application: fixes where the settings live (organisation "Vellumcraft", application
// "Quarrow"), shows its texts in the session's language, creates the main window, gives its
// session the login dialog to ask with, and shows it.
// One per process.
class CQuarrowApp : public QApplication {
    Q_OBJECT
public:
    CQuarrowApp(int& argc, char** argv);
    ~CQuarrowApp() override;

    // Creates and shows the main window; with an address (from the command line), shows that
    // place. False when the window cannot be created.
    bool InitInstance(const QString& address = {});

    // Sets what every program and test of the desktop program shares: names, version and the
    // fallback icon theme. Call once a QApplication exists.
    static void SetApplicationIdentity();

    // The translators installed at start, from the session's language; installing another
    // language shows the windows made afterwards in it.
    [[nodiscard]] UiTranslations& Translations() { return translations_; }

private:
    // A hook for the end-to-end test: with QUARROW_TEST_SNAPSHOT=prefix in the environment,
    // once the window has shown its address, writes prefix.png (a screenshot) and
    // prefix.rows (the right list's rows, one name a line), then quits. With
    // QUARROW_TEST_FIND=pattern it first searches from the left tree's selection and writes
    // prefix-search.png (the finished search, the panel expanded) and prefix.results (the
    // panel's names, depth first, one a line).
    void ScheduleSnapshot(const QString& prefix);
    static void WriteResultNames(const QAbstractItemModel& model, const QModelIndex& parent,
                                 QFile& out);

    UiTranslations translations_; // installed before any window is made
    std::unique_ptr<CMainFrame> frame_;
};

} // namespace quarrow
