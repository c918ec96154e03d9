// The left tree: lazy expansion with placeholders, refresh, lookups, and which caret moves
// reach the frame.
#include "UiTestSupport.h"
#include "session/DesktopSession.h"
#include "support/TempTree.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <cstdio>

using namespace quarrow;
using namespace quarrow::test;

class LeftViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DesktopSession> session_;
    std::unique_ptr<CLeftView> view_;

    // Whether the item's first child is its "Dummy" placeholder, and the item knows it.
    static bool HasPlaceholder(const TreeItem* item) {
        return item != nullptr && item->placeholder != nullptr && !item->children.empty() &&
               item->placeholder == item->children.front().get() &&
               item->placeholder->label == "Dummy" && item->placeholder->node == nullptr;
    }

    QStringList ChildLabels(const QModelIndex& item) const {
        QStringList labels;
        for (int row = 0; row < view_->model()->rowCount(item); ++row)
            labels.append(view_->model()->index(row, 0, item).data().toString());
        return labels;
    }

private Q_SLOTS:
    void init() {
        ResetProfile();
        session_ = std::make_unique<DesktopSession>();
        view_ = std::make_unique<CLeftView>(*session_);
        view_->resize(300, 400);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
        QVERIFY(WaitUntilListed(*view_)); // the Desktop's children
    }
    void cleanup() {
        view_.reset();
        session_.reset();
    }

    void startsWithTheDesktopExpandedAndNoCaret() {
        QAbstractItemModelTester tester(view_->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex root = view_->RootItem();
        QCOMPARE(root.data().toString(), QString("Desktop"));
        QVERIFY(view_->isExpanded(root));
        const QStringList children = ChildLabels(root);
        QVERIFY(children.contains("Work Area"));
        QVERIFY(children.contains("All Network"));
        QVERIFY(!children.contains("Dummy"));
        // Each child carries its placeholder and is collapsed.
        const QModelIndex workArea = view_->FindChildByName("work area", root);
        QVERIFY(workArea.isValid());
        QCOMPARE(ChildLabels(workArea), QStringList{"Dummy"});
        QVERIFY(!view_->isExpanded(workArea));
        QVERIFY(!view_->currentIndex().isValid());
        QVERIFY(!view_->FindChildByName("Work Area", QModelIndex()).isValid());
    }

    void expansionListsFoldersOnceAndNeverFiles() {
        TempTree tree;
        tree.Folder("top").Folder("top/one").Folder("top/two").File("top/file.txt");
        const QModelIndex top = AddFolderToTree(*view_, tree.Path("top"));
        QCOMPARE(ChildLabels(top), QStringList{"Dummy"});
        QVERIFY(Expand(*view_, top));
        QStringList children = ChildLabels(top);
        children.sort();
        QCOMPARE(children, (QStringList{"one", "two"}));
        // A folder without sub-folders opens empty; listing it again lists nothing.
        const QModelIndex one = view_->FindChildByName("one", top);
        QVERIFY(Expand(*view_, one));
        QCOMPARE(ChildLabels(one), QStringList());
        tree.Folder("top/one/late");
        view_->CollapseItem(one);
        QVERIFY(Expand(*view_, one));
        QCOMPARE(ChildLabels(one), QStringList()); // only Refresh lists again
    }

    // A name wider than the pane makes the tree scroll sideways instead of being cut.
    void aLongNameMakesTheTreeScrollSideways() {
        TempTree tree;
        const std::string longName(120, 'w');
        tree.Folder("top").Folder("top/" + longName);
        const QModelIndex top = AddFolderToTree(*view_, tree.Path("top"));
        QVERIFY(Expand(*view_, top));
        const QModelIndex item = view_->FindChildByName(longName, top);
        QVERIFY(item.isValid());
        QApplication::processEvents();
        QVERIFY(view_->visualRect(item).right() > view_->viewport()->width());
        QTRY_VERIFY(view_->horizontalScrollBar()->maximum() > 0);
    }

    void refreshFollowsTheDisk() {
        TempTree tree;
        tree.Folder("top").Folder("top/a").Folder("top/b").Folder("top/c").Folder("top/d");
        tree.Folder("top/c/inner").Folder("top/c/inner/deep").Folder("top/d/never");
        const QModelIndex top = AddFolderToTree(*view_, tree.Path("top"));
        QVERIFY(Expand(*view_, top));
        const QPersistentModelIndex c = view_->FindChildByName("c", top);
        QVERIFY(Expand(*view_, c));
        QVERIFY(Expand(*view_, view_->FindChildByName("inner", c)));
        // Two neighbouring folders vanish, one appears, one gains a sub-folder.
        ::rmdir(tree.Path("top/a").c_str());
        ::rmdir(tree.Path("top/b").c_str());
        tree.Folder("top/e").Folder("top/c/added");

        // The fixture hangs below the Desktop, which does not list it: refresh from it.
        QVERIFY(Refresh(*view_, top));
        QStringList children = ChildLabels(top);
        QCOMPARE(children.mid(0, 2), (QStringList{"c", "d"})); // kept in place
        QCOMPARE(children.last(), QString("e"));               // new ones come last
        QCOMPARE(children.size(), 3);
        QVERIFY(c.isValid());                      // the same item...
        QVERIFY(view_->isExpanded(c));             // ...still expanded...
        QVERIFY(ChildLabels(c).contains("added")); // ...and listed again below
        QVERIFY(view_->isExpanded(view_->FindChildByName("inner", c)));
        // A folder that was never expanded keeps its placeholder.
        QCOMPARE(ChildLabels(view_->FindChildByName("d", top)), QStringList{"Dummy"});
    }

    void onlyPlainCaretMovesReachTheFrame() {
        TempTree tree;
        tree.Folder("top").Folder("top/a").Folder("top/b");
        const QModelIndex top = AddFolderToTree(*view_, tree.Path("top"));
        QVERIFY(Expand(*view_, top));
        QSignalSpy shown(view_.get(), &CLeftView::nodeSelected);
        Click(*view_, view_->FindChildByName("a", top));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.last().at(0).value<ResourceNode*>()->name, std::string("a"));
        Click(*view_, view_->FindChildByName("b", top), Qt::ControlModifier);
        Click(*view_, top, Qt::ShiftModifier);
        QCOMPARE(shown.count(), 1);
        QTest::keyClick(view_.get(), Qt::Key_Up);
        QCOMPARE(shown.count(), 2);
    }

    void expandActsOnTheContextItemOnly() {
        TempTree tree;
        tree.Folder("top").Folder("top/a").Folder("top/a/x");
        const QModelIndex top = AddFolderToTree(*view_, tree.Path("top"));
        view_->OnExpand(); // no context menu yet: nothing happens
        QVERIFY(!view_->isExpanded(top));
        QVERIFY(Expand(*view_, top));
        const QModelIndex a = view_->FindChildByName("a", top);
        Click(*view_, a);
        // A right click on another item: the menu is for the caret.
        QTest::mouseClick(view_->viewport(), Qt::RightButton, {}, OnLabel(*view_, top));
        QCOMPARE(view_->m_hContextItem, view_->TreeModel().ItemOf(a));
        view_->ContextMenu()->close();
        view_->OnExpand();
        QVERIFY(WaitUntilListed(*view_));
        QVERIFY(view_->isExpanded(a));
        QVERIFY(view_->isExpanded(top));
        // Deleting the item forgets it.
        ::rmdir(tree.Path("top/a/x").c_str());
        ::rmdir(tree.Path("top/a").c_str());
        QVERIFY(Refresh(*view_, top));
        QCOMPARE(view_->m_hContextItem, nullptr);
    }

    // An item keeps its placeholder until it is listed; a listing dropped before it arrives
    // gives the placeholder back, so that the next expansion lists the item after all.
    void aCancelledListingListsOnTheNextExpansion() {
        TempTree tree;
        tree.Folder("top").Folder("top/one").File("top/file.txt");
        const QModelIndex top = AddFolderToTree(*view_, tree.Path("top"));
        TreeItem* item = view_->TreeModel().ItemOf(top);
        QVERIFY(HasPlaceholder(item));
        // Refresh leaves an item that was never listed alone.
        view_->RefreshSubtree(top);
        QVERIFY(!view_->Busy());
        QVERIFY(HasPlaceholder(item));

        // Its answer is posted to this thread, so it cannot arrive before the cancel.
        view_->ExpandItem(top);
        QVERIFY(view_->Busy());
        QCOMPARE(item->placeholder, nullptr);
        QCOMPARE(ChildLabels(top), QStringList{"Listing…"});
        QVERIFY(view_->CancelListings());
        QVERIFY(HasPlaceholder(item));
        QVERIFY(!view_->isExpanded(top));
        QVERIFY(session_->WaitForBackground(PollWait));
        QCoreApplication::processEvents(); // the late answer is dropped
        QVERIFY(HasPlaceholder(item));

        QVERIFY(Expand(*view_, top));
        QCOMPARE(item->placeholder, nullptr);
        QCOMPARE(ChildLabels(top), QStringList{"one"});
        // A folder gets a placeholder of its own; a refresh keeps it there.
        const QModelIndex one = view_->FindChildByName("one", top);
        QVERIFY(HasPlaceholder(view_->TreeModel().ItemOf(one)));
        QVERIFY(Refresh(*view_, top));
        QCOMPARE(ChildLabels(top), QStringList{"one"});
        QVERIFY(HasPlaceholder(view_->TreeModel().ItemOf(one)));
    }

    // The right list's rows lead back into the tree item whose children it shows, and nowhere
    // once a refresh has deleted that item.
    void listRowsLeadBackIntoTheirTreeItem() {
        TempTree tree;
        tree.Folder("top").Folder("top/sub").Folder("top/sub/a");
        const QModelIndex top = AddFolderToTree(*view_, tree.Path("top"));
        QVERIFY(Expand(*view_, top));
        const QPersistentModelIndex sub = view_->FindChildByName("sub", top);
        auto document = std::make_shared<CQuarrowDoc>(session_->Local(), &session_->Network());
        CQuarrowView list(*session_, document);
        list.ListChildren(view_->NodeOf(sub), sub);
        QVERIFY(WaitUntilListed(list));
        QSignalSpy opened(&list, &CQuarrowView::rowOpened);
        QVERIFY(list.SelectRowByName("a"));
        list.OpenSelectedRow();
        QCOMPARE(opened.count(), 1);
        const QModelIndex from = opened.last().at(1).value<QModelIndex>();
        QCOMPARE(from, QModelIndex(sub));
        view_->ExpandAndSelectChild(from, "a");
        QVERIFY(WaitUntilListed(*view_));
        QCOMPARE(view_->currentIndex().data().toString(), QString("a"));
        QCOMPARE(view_->currentIndex().parent(), QModelIndex(sub));

        // The folder moves away while the list still shows its rows.
        QVERIFY(::rename(tree.Path("top/sub").c_str(), tree.Path("top/moved").c_str()) == 0);
        QVERIFY(Refresh(*view_, top));
        QVERIFY(!sub.isValid());
        list.OpenSelectedRow();
        QCOMPARE(opened.count(), 2);
        QVERIFY(!opened.last().at(1).value<QModelIndex>().isValid());
        const QModelIndex caret = view_->currentIndex();
        view_->ExpandAndSelectChild(opened.last().at(1).value<QModelIndex>(), "a");
        QVERIFY(!view_->Revealing());
        QCOMPARE(view_->currentIndex(), caret);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CQuarrowApp::SetApplicationIdentity();
    LeftViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LeftViewTest.moc"
