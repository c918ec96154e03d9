// Every window of the desktop program in a French session: no text of the program's own is
// left in English. The texts a user reads are collected from the real widgets (titles, labels,
// buttons, menus and their tips, headings and rows of every list, the status bar) and compared
// with the program's English source texts; names of the user's files and the like are no such
// texts, so they pass.
#include "SearchTestSupport.h"
#include "UiTestSupport.h"
#include "controls/CTreeListCtrl.h"
#include "frame/COutputBar.h"
#include "frame/CommandState.h"
#include "frame/TreemapFrame.h"
#include "resources/Translation.h"
#include "support/TempTree.h"
#include "ui/AboutDialog.h"
#include "ui/CFindFilesDlg.h"
#include "ui/CNodeDlg.h"
#include "ui/COptionsDlg.h"
#include "ui/HelpDialog.h"
#include "ui/CatalogPage.h"
#include "ui/LoginDialog.h"
#include "ui/SkippedPlacesDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextBrowser>
#include <QTabWidget>
#include <cerrno>
#include <ctime>

using namespace quarrow;
using namespace quarrow::test;

namespace {

CQuarrowApp& App() {
    return *static_cast<CQuarrowApp*>(QCoreApplication::instance());
}

// A text as it reads: without the mark of a shortcut letter and the dots of a command that
// opens a dialog.
QString Reading(QString text) {
    text.remove(QRegularExpression("&(?=[^&])"));
    text = text.trimmed();
    for (const QString& dots : {QStringLiteral("..."), QStringLiteral("…")})
        if (text.endsWith(dots))
            text.chop(dots.size());
    return text.trimmed();
}

QString Unescaped(QString text) {
    return text.replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&apos;", "'")
        .replace("&quot;", "\"")
        .replace("&amp;", "&");
}

// The program's English texts that read differently in French ("Type" and "Options" are the
// same words in both, so they do not count): whole texts, and the runs of words between
// their marks, which a half-translated message would show.
class EnglishTexts {
public:
    EnglishTexts() {
        QFile ts(QStringLiteral(QUARROW_FRENCH_TS));
        if (ts.open(QIODevice::ReadOnly)) {
            static const QRegularExpression message(
                "<source>([^<]*)</source>\\s*<translation>([^<]*)</translation>");
            const QString text = QString::fromUtf8(ts.readAll());
            for (auto match = message.globalMatch(text); match.hasNext();) {
                const QRegularExpressionMatch found = match.next();
                Add(Unescaped(found.captured(1)), Unescaped(found.captured(2)));
            }
        }
        const MessageTable engine = FrenchMessages();
        for (size_t i = 0; i < engine.count; ++i)
            Add(QString::fromUtf8(engine.entries[i].english),
                QString::fromUtf8(engine.entries[i].translation));
    }

    [[nodiscard]] size_t Count() const { return static_cast<size_t>(whole_.size()); }

    // The English text of the program's that shown holds, or empty.
    [[nodiscard]] QString In(const QString& shown) const {
        const QString reading = Reading(shown);
        if (whole_.contains(reading))
            return reading;
        for (const QString& run : runs_)
            if (reading.contains(run))
                return run;
        return {};
    }

private:
    void Add(const QString& english, const QString& french) {
        if (Reading(english) == Reading(french))
            return;
        static const QRegularExpression mark("%\\d");
        if (!english.contains(mark))
            whole_.insert(Reading(english));
        for (const QString& part : english.split(mark)) {
            const QString run = part.trimmed();
            // Three words or more: shorter runs ("of", "s") are in names as well.
            if (run.count(' ') >= 2 && !french.contains(run))
                runs_.append(run);
        }
    }

    QSet<QString> whole_;
    QStringList runs_;
};

// Every text a user reads in the window of widget and its children.
class ShownTexts {
public:
    void Window(QWidget& window) {
        QList<QWidget*> widgets = window.findChildren<QWidget*>();
        widgets.prepend(&window);
        for (QWidget* widget : widgets) {
            if (!widget->isVisible())
                continue;
            Add(widget->toolTip(), widget);
            Add(widget->statusTip(), widget);
            if (widget->isWindow() || qobject_cast<QDockWidget*>(widget))
                Add(widget->windowTitle(), widget);
            if (auto* label = qobject_cast<QLabel*>(widget))
                Add(label->text(), widget);
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                Add(button->text(), widget);
            if (auto* group = qobject_cast<QGroupBox*>(widget))
                Add(group->title(), widget);
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                Add(edit->placeholderText(), widget);
            if (auto* combo = qobject_cast<QComboBox*>(widget))
                for (int i = 0; i < combo->count(); ++i)
                    Add(combo->itemText(i), widget);
            if (auto* tabs = qobject_cast<QTabBar*>(widget))
                for (int i = 0; i < tabs->count(); ++i)
                    Add(tabs->tabText(i), widget);
            if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model())
                Model(*view->model(), {}, 0, widget);
        }
        // Menus and their commands, whether open or not: all of them are read on the way.
        for (QAction* action : window.findChildren<QAction*>()) {
            if (!action->isVisible())
                continue;
            Add(action->text(), &window);
            Add(action->toolTip(), &window);
            Add(action->statusTip(), &window);
        }
    }

    void Text(const QString& text, const QString& where) { texts_.emplace_back(text, where); }

    // Every text that is English of the program's, with where it was shown.
    [[nodiscard]] QStringList English(const EnglishTexts& english) const {
        QStringList found;
        for (const auto& [text, where] : texts_)
            if (const QString run = english.In(text); !run.isEmpty())
                found.append(QString("%1: \"%2\" (holds \"%3\")").arg(where, text, run));
        found.removeDuplicates();
        return found;
    }
    [[nodiscard]] qsizetype Size() const { return texts_.size(); }

private:
    void Add(const QString& text, const QObject* where) {
        if (!text.trimmed().isEmpty())
            texts_.emplace_back(text, where->objectName().isEmpty()
                                          ? QString::fromLatin1(where->metaObject()->className())
                                          : where->objectName());
    }

    // Headings and rows, opening containers a few levels down.
    void Model(QAbstractItemModel& model, const QModelIndex& parent, int depth, QObject* where) {
        if (!parent.isValid())
            for (int column = 0; column < model.columnCount(); ++column)
                Add(model.headerData(column, Qt::Horizontal).toString(), where);
        if (model.canFetchMore(parent))
            model.fetchMore(parent);
        for (int row = 0; row < model.rowCount(parent) && row < 50; ++row)
            for (int column = 0; column < model.columnCount(parent); ++column) {
                const QModelIndex index = model.index(row, column, parent);
                Add(index.data().toString(), where);
                Add(index.data(Qt::ToolTipRole).toString(), where);
                if (column == 0 && depth < 6)
                    Model(model, index, depth + 1, where);
            }
    }

    std::vector<std::pair<QString, QString>> texts_;
};

// Opens the context menu of view's row at index as a right click does; collects the menus open.
void ContextMenuOf(QAbstractItemView& view, const QModelIndex& index, ShownTexts& shown) {
    const QPoint at = view.visualRect(index).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &click);
    QMouseEvent press(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &press);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(window); menu && menu->isVisible()) {
            for (QAction* action : menu->actions()) {
                shown.Text(action->text(), "context menu");
                shown.Text(action->statusTip(), "context menu");
            }
            menu->close();
        }
}

} // namespace

class FrenchWindowsTest : public QObject {
    Q_OBJECT

    TempTree tree_;

private Q_SLOTS:
    void initTestCase() {
        ResetProfile();
        QCOMPARE(App().Translations().Install(SessionUiLanguage()), UiLanguage::French);
        tree_.Folder("photos").File("photos/vacances.jpg", std::string(3 * 1048576, 'p'));
        tree_.File("notes.txt", std::string(2048, 'n')).File("lisezmoi", "x");
    }

    void noWindowShowsEnglishOfTheProgram() {
        const EnglishTexts english;
        QVERIFY(english.Count() > 100);
        ShownTexts shown;

        CMainFrame frame;
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // A disk-usage run first, while only the fixture is selected: the output panel with its
        // types and shares, its menu, the treemap.
        SelectFolders(frame, {tree_.Root()});
        frame.Action(command::DiskUsage)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return frame.Engine().SearchIdle(); }, PollWait));
        frame.PollSearch();
        frame.OutputBar()->Refresh();
        shown.Text(frame.MessageText(), "status bar");
        CTreeListCtrl* results = frame.OutputBar()->ResultTreeCtrl();
        ContextMenuOf(*results, frame.OutputBar()->Model()->index(0, 0, {}), shown);
        // The Desktop and its fixed children, then a folder with its files and sizes.
        QVERIFY(GoTo(frame, "Desktop"));
        shown.Window(frame);
        shown.Text(frame.MessageText(), "status bar");
        // A fixed name typed as the tree shows it goes where its address does.
        QVERIFY(GoTo(frame, QString::fromUtf8("espace de travail")));
        QCOMPARE(SelectedRow(frame), QString::fromUtf8("Espace de travail"));
        QVERIFY(GoTo(frame, Q(tree_.Root())));
        shown.Window(frame);
        ContextMenuOf(*frame.RightView()->DetailsView(), frame.RightView()->ListModel().index(0, 0),
                      shown);
        ContextMenuOf(*frame.LeftView(), frame.LeftView()->currentIndex(), shown);
        // A failure in the status bar.
        frame.GoToAddress(Q(tree_.Path("missing")));
        QVERIFY(WaitUntilShown(frame));
        shown.Text(frame.MessageText(), "status bar");
        // One the window words itself, punctuated as French has it.
        frame.GoToAddress("//999.1.1.1/x");
        QVERIFY(WaitUntilShown(frame));
        QCOMPARE(frame.MessageText(),
                 QString::fromUtf8("//999.1.1.1/x : 999.1.1.1 n'est pas une adresse IPv4 : "
                                   "celle-ci est faite de quatre nombres de 0 à 255"));

        frame.Action(command::Treemap)->trigger();
        QVERIFY(frame.Treemap() != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(frame.Treemap()));
        shown.Window(*frame.Treemap());

        // Every dialog, the find dialog with a pattern it refuses.
        AboutDialog about(&frame);
        CFindFilesDlg find(&frame);
        COptionsDlg options(&frame);
        options.SetCatalog(&frame.UserCatalog());
        CNodeDlg threads(frame.Engine(), &frame);
        SkippedPlacesDialog skipped(&frame);
        skipped.SetPlaces({{tree_.Path("photos"), "", ReasonOf(EACCES, tree_.Path("photos"), 0)},
                           {"//127.0.0.2/share/", "", ReasonOf(ETIMEDOUT, "//127.0.0.2/", 5)}},
                          2);
        LoginRequest request;
        request.server = "127.0.0.2";
        request.refusedUser = "alice";
        LoginDialog login(request, &frame);
        HelpDialog help(&frame);
        for (QDialog* dialog : std::initializer_list<QDialog*>{&about, &find, &options, &threads,
                                                               &skipped, &login, &help}) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            shown.Window(*dialog);
        }
        shown.Text(help.Text()->toPlainText(), "help");
        // The catalog's page, and a start node answered from the catalog.
        options.Pages()->setCurrentWidget(options.CatalogTab());
        shown.Window(options);
        shown.Text(CNodeDlg::CatalogText(std::time(nullptr)), "thread manager");
        for (const char* pattern : {"(a)\\1", "a{2000}", "(a"}) {
            find.PatternCombo()->setCurrentText(pattern);
            shown.Text(CFindFilesDlg::PatternProblem(pattern, true, false), "find dialog");
        }

        QVERIFY(shown.Size() > 100);
        const QStringList left = shown.English(english);
        QVERIFY2(left.isEmpty(), qPrintable(left.join("\n")));
    }
};

int main(int argc, char** argv) {
    // A French session as the issue met it: the locale alone says French.
    qunsetenv("LANGUAGE");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", "fr_FR.UTF-8");
    CQuarrowApp app(argc, argv);
    FrenchWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FrenchWindowsTest.moc"
