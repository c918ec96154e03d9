// The right list: layouts, sorting by column with a remembered column and direction, the
// modes, and its settings from one run to the next.
#include "UiTestSupport.h"
#include "session/DesktopSession.h"
#include "session/ProfileSettings.h"
#include "support/TempTree.h"
#include "views/CQuarrowView.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QListView>
#include <QSignalSpy>
#include <QTreeView>

using namespace quarrow;
using namespace quarrow::test;

// Each test gets a fresh session, document and temporary folder f from init. A view is built by
// Create only after a test has written any profile values it needs. The tests read the stored
// values after view_ is reset, so destroying the view is what writes its settings.
class RightViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DesktopSession> session_;
    // The document is shared with each view built by Create.
    std::shared_ptr<CQuarrowDoc> document_;
    std::unique_ptr<CQuarrowView> view_;
    std::unique_ptr<TempTree> tree_;
    // The node describes folder f. cleanup leaves it, and the next init replaces it.
    std::unique_ptr<ResourceNode> folder_;

    // The view is built on the session and document that init made, so it must be created after
    // init and reset before them.
    void Create() {
        view_ = std::make_unique<CQuarrowView>(*session_, document_);
        view_->resize(600, 400);
        view_->show();
    }
    // Names come from the list model's rows, in its current sort order.
    QStringList Names() const {
        QStringList names;
        for (int row = 0; row < view_->ListModel().RowCount(); ++row)
            names.append(QString::fromStdString(view_->ListModel().NodeAt(row)->name));
        return names;
    }
    // The headings come from the list model's horizontal header data, one for each of its columns.
    QStringList Headings() const {
        QStringList headings;
        for (int c = 0; c < view_->ListModel().columnCount({}); ++c)
            headings.append(
                view_->ListModel().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        return headings;
    }

private Q_SLOTS:
    void init() {
        ResetProfile();
        session_ = std::make_unique<DesktopSession>();
        document_ = std::make_shared<CQuarrowDoc>(session_->Local(), &session_->Network());
        // Folders b and d, files of 30, 10 and 20 bytes.
        tree_ = std::make_unique<TempTree>();
        tree_->Folder("f").Folder("f/d").Folder("f/b");
        // The files' name order (a, m, z) differs from their size order by design, and both orders
        // put a.log first, m.txt second and z.txt third. The reverse size case still tells the two
        // apart, because folders then come last.
        tree_->File("f/z.txt", std::string(30, 'z')).File("f/a.log", std::string(10, 'a'));
        tree_->File("f/m.txt", std::string(20, 'm'));
        // A folder node's path ends in "/", which is also the title expected later.
        folder_ =
            NewNode(NodeKind::Directory, FolderFlags, "f", tree_->Path("f") + "/", {}, nullptr);
    }
    void cleanup() {
        // The view goes first because it refers to the session and the document it was built from.
        view_.reset();
        document_.reset();
        session_.reset();
        tree_.reset();
    }

    // The listed kind picks the layout. A folder gets four columns, the desktop gets two, and a
    // file gets no columns and no rows, though the title still changes to its path.
    void layoutsFollowTheListedKind() {
        Create();
        QAbstractItemModelTester tester(&view_->ListModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy titles(view_.get(), &CQuarrowView::titleChanged);
        QVERIFY(List(*view_, folder_.get()));
        QCOMPARE(Headings(), (QStringList{"Name", "Size", "Type", "Modify"}));
        QCOMPARE(Names(), (QStringList{"b", "d", "a.log", "m.txt", "z.txt"}));
        // Row 2 is a.log, after the folders b and d. Its Type column shows the extension in
        // capitals, and Size shows "10 B".
        QCOMPARE(view_->ListModel().index(2, 2).data().toString(), QString("LOG"));
        QCOMPARE(view_->ListModel().index(2, 1).data().toString(), QString("10 B"));
        QCOMPARE(titles.last().at(0).toString(), QString::fromStdString(folder_->path));

        auto desktop = NewNode(NodeKind::Desktop, 0, "", "Desktop", "", nullptr);
        QVERIFY(List(*view_, desktop.get()));
        QCOMPARE(Headings(), (QStringList{"Name", "Comment"}));
        QVERIFY(Names().contains("Work Area"));

        auto file =
            NewNode(NodeKind::File, FileFlags, "z.txt", tree_->Path("f/z.txt"), {}, nullptr);
        QVERIFY(List(*view_, file.get()));
        QCOMPARE(view_->ListModel().columnCount({}), 0);
        QCOMPARE(view_->ListModel().RowCount(), 0);
        QCOMPARE(titles.last().at(0).toString(), QString::fromStdString(tree_->Path("f/z.txt")));
    }

    void sorting_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("expected");
        // Each clicks entry is a column passed to OnColumnClick in order. Clicking the sorted
        // column reverses it, and descending puts files before folders. Sorting by size keeps
        // folders by name and orders files 10, 20, 30. The last row's direction comes from the
        // first click.
        QTest::newRow("default: name ascending")
            << QList<int>{} << QStringList{"b", "d", "a.log", "m.txt", "z.txt"};
        QTest::newRow("name descending lists files first")
            << QList<int>{0} << QStringList{"z.txt", "m.txt", "a.log", "d", "b"};
        QTest::newRow("size: folders by name, files by size")
            << QList<int>{1} << QStringList{"b", "d", "a.log", "m.txt", "z.txt"};
        QTest::newRow("size descending")
            << QList<int>{1, 1} << QStringList{"z.txt", "m.txt", "a.log", "d", "b"};
        QTest::newRow("another column keeps the direction")
            << QList<int>{0, 1} << QStringList{"z.txt", "m.txt", "a.log", "d", "b"};
    }
    void sorting() {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, expected);
        tree_->File("f/a.log", std::string(10, 'a')); // sizes z 30, m 20, a 10
        Create();
        QVERIFY(List(*view_, folder_.get()));
        for (int column : clicks)
            view_->OnColumnClick(column);
        QCOMPARE(Names(), expected);
    }

    // With no widths stored, the first rows shown size the columns to their contents (a long
    // name is not cut to "My Docu..."); the widths are then the stored ones.
    void columnsFitTheirContentsOnFirstShow() {
        const std::string longName = "a rather long folder name that needs room";
        tree_->Folder("f/" + longName);
        Create();
        QVERIFY(List(*view_, folder_.get()));
        QTreeView* details = view_->DetailsView();
        // The first column must be wider than the long name's text, not cut short.
        const int needed =
            details->fontMetrics().horizontalAdvance(QString::fromStdString(longName));
        QVERIFY2(details->header()->sectionSize(0) > needed,
                 qPrintable(QString::number(details->header()->sectionSize(0))));
        const int fitted = details->header()->sectionSize(0);
        view_.reset();
        const std::unique_ptr<QSettings> settings = OpenProfile();
        // Destroying the view stored the fitted width under UI/ColumnFile0.
        QCOMPARE(settings->value("UI/ColumnFile0").toInt(), fitted);
    }

    void settingsComeBackAtTheNextStart() {
        {
            const std::unique_ptr<QSettings> settings = OpenProfile();
            settings->setValue("UI/ColumnFile1", 0);
            settings->setValue("UI/ColumnFile2", 77);
        }
        // The view is created only after the stored widths are written, so it reads them as it
        // starts.
        Create();
        QVERIFY(List(*view_, folder_.get()));
        QCOMPARE(view_->DetailsView()->header()->sectionSize(1), 1); // a stored 0 shows as 1
        QCOMPARE(view_->DetailsView()->header()->sectionSize(2), 77);
        view_->OnColumnClick(1);
        view_->OnColumnClick(1); // size, descending
        // This width and the size-descending sort must be what the profile holds once the view is
        // destroyed.
        view_->DetailsView()->header()->resizeSection(0, 150);
        view_.reset();

        const std::unique_ptr<QSettings> settings = OpenProfile();
        QCOMPARE(settings->value("UI/ColumnSort1").toInt(), 1);
        QCOMPARE(settings->value("UI/ColumnSortAscending1").toInt(), 0);
        QCOMPARE(settings->value("UI/ColumnSort0").toInt(), 0); // the container layout's own
        QCOMPARE(settings->value("UI/ColumnFile0").toInt(), 150);
        // The mode stored for the right pane is 0.
        QCOMPARE(settings->value("UI/RightPaneStyle").toInt(), 0);

        Create();
        QVERIFY(List(*view_, folder_.get()));
        // The next view restores size descending: z 30, m 20, a 10, then the folders in reverse.
        QCOMPARE(Names(), (QStringList{"z.txt", "m.txt", "a.log", "d", "b"}));
        QCOMPARE(view_->DetailsView()->header()->sectionSize(0), 150);
    }

    void unknownModeShowsLargeIconsAndIsKept() {
        OpenProfile()->setValue("UI/RightPaneStyle", 7);
        Create();
        // The stored mode 7 is not one of the view's modes, so it shows large icons in the icon
        // view.
        QCOMPARE(view_->ControlMode(), int(CQuarrowView::LargeIcons));
        QCOMPARE(view_->CurrentView(), static_cast<QAbstractItemView*>(view_->IconView()));
        view_.reset();
        // Destroying the view writes 7 back unchanged rather than the mode it showed.
        QCOMPARE(OpenProfile()->value("UI/RightPaneStyle").toInt(), 7);
    }

    void enteringDetailsListsAgain() {
        Create();
        QVERIFY(List(*view_, folder_.get()));
        view_->SetControlMode(CQuarrowView::List);
        view_->OnViewModeChanged(CQuarrowView::Details, CQuarrowView::List);
        // The folder is created while the view is in List mode, so only the switch back to Details
        // can list it.
        tree_->Folder("f/new");
        view_->SetControlMode(CQuarrowView::Details);
        view_->OnViewModeChanged(CQuarrowView::List, CQuarrowView::Details);
        QVERIFY(WaitUntilListed(*view_));
        QVERIFY(Names().contains("new"));
        QCOMPARE(view_->ViewMode(), int(CQuarrowView::Details));
    }

    void doubleClickOpensFilesAndMovesIntoFolders() {
        Create();
        QList<QUrl> opened;
        // The opener records each URL and reports success instead of launching anything.
        session_->SetUrlOpener([&](const QUrl& url) {
            opened.append(url);
            return true;
        });
        QVERIFY(List(*view_, folder_.get()));
        QSignalSpy moved(view_.get(), &CQuarrowView::rowOpened);
        // The name matches m.txt even though its case differs.
        QVERIFY(view_->SelectRowByName("M.TXT"));
        view_->OpenSelectedRow();
        QCOMPARE(opened,
                 QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(tree_->Path("f/m.txt")))});
        // With several rows selected, the first in list order counts.
        auto* selection = view_->DetailsView()->selectionModel();
        // In the default order, row 4 is z.txt and row 1 is folder d. With m.txt (row 3) still
        // selected, d comes first in list order, so opening it emits rowOpened.
        selection->select(view_->ListModel().index(4, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(view_->ListModel().index(1, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view_->OpenSelectedRow();
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.last().at(0).value<ResourceNode*>()->name, std::string("d"));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CQuarrowApp::SetApplicationIdentity();
    RightViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RightViewTest.moc"
