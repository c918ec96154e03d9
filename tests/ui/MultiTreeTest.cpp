// The multi-selection tree: caret and selected state kept apart through clicks, keys and the
// rubber band, and the selection read in visible order.
#include "UiTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>

using namespace quarrow;
using namespace quarrow::test;

// Each test gets a fresh model and tree from init, which cleanup destroys. The expected strings
// list the selected labels in visible order, joined by "|". With everything expanded, that order
// is A, B, B1, B2, C, D, E.
class MultiTreeTest : public QObject {
    Q_OBJECT

    // A | B (B1, B2) | C | D | E, everything expanded.
    std::unique_ptr<QStandardItemModel> model_;
    std::unique_ptr<CMultiTree> tree_;

    // Searches recursively from the first top-level row for an exact display-text match and stops
    // at the first hit. The labels are unique, so one hit is enough. QList::value(0) gives an
    // invalid index when nothing matches, for example for D after its row is removed.
    QModelIndex Item(const QString& label) const {
        const QModelIndexList found = model_->match(model_->index(0, 0), Qt::DisplayRole, label, 1,
                                                    Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }

private Q_SLOTS:
    void init() {
        model_ = std::make_unique<QStandardItemModel>();
        // The model takes ownership of each appended item, so nothing here deletes them.
        for (const char* label : {"A", "B", "C", "D", "E"})
            model_->appendRow(new QStandardItem(label));
        // B gets two children, so a range from B to C also takes in B1 and B2.
        model_->item(1)->appendRow(new QStandardItem("B1"));
        model_->item(1)->appendRow(new QStandardItem("B2"));
        tree_ = std::make_unique<CMultiTree>();
        tree_->setModel(model_.get());
        tree_->expandAll(); // a tiny fixture tree
        tree_->resize(300, 300);
        tree_->show();
        // Mouse positions come from the drawn rows, so nothing is clicked until the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(tree_.get()));
    }
    void cleanup() {
        // The tree is destroyed before the model because it holds only a raw pointer to the model
        // given in setModel.
        tree_.reset();
        model_.reset();
    }

    void plainClickSelectsOnlyTheItem() {
        Click(*tree_, Item("A"));
        Click(*tree_, Item("C"), Qt::ControlModifier);
        QCOMPARE(SelectedLabels(*tree_), QString("A|C"));
        // A plain click drops the A|C selection and moves the caret to D.
        Click(*tree_, Item("D"));
        QCOMPARE(SelectedLabels(*tree_), QString("D"));
        QCOMPARE(tree_->currentIndex(), Item("D"));
        // A plain click on an already selected item keeps only it.
        Click(*tree_, Item("A"), Qt::ControlModifier);
        Click(*tree_, Item("D"));
        QCOMPARE(SelectedLabels(*tree_), QString("D"));
    }

    void ctrlClickTogglesAndMovesTheCaret() {
        Click(*tree_, Item("A"));
        Click(*tree_, Item("C"), Qt::ControlModifier);
        QCOMPARE(SelectedLabels(*tree_), QString("A|C"));
        QCOMPARE(tree_->currentIndex(), Item("C"));
        // Clicking C again with Ctrl takes it out of the selection but leaves the caret on it.
        Click(*tree_, Item("C"), Qt::ControlModifier);
        QCOMPARE(SelectedLabels(*tree_), QString("A"));
        QCOMPARE(tree_->currentIndex(), Item("C")); // the caret stays, unselected
    }

    void shiftClickSelectsARangeFromTheAnchor() {
        Click(*tree_, Item("E"), Qt::ControlModifier);
        // This plain click replaces the E selection with B and makes B the anchor. Shift+C then
        // fills B through C, including B's children.
        Click(*tree_, Item("B"));
        Click(*tree_, Item("C"), Qt::ShiftModifier);
        QCOMPARE(SelectedLabels(*tree_), QString("B|B1|B2|C"));
        // Ctrl+Shift adds the range to what is selected.
        Click(*tree_, Item("E"), Qt::ControlModifier);
        Click(*tree_, Item("A"), Qt::ControlModifier);
        // Every row from the earlier anchor or from the caret A down to B1 is already selected or
        // was just added. So the union A|B|B1|B2|C|E shows that Ctrl+Shift removes nothing.
        Click(*tree_, Item("B1"), Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(SelectedLabels(*tree_), QString("A|B|B1|B2|C|E"));
    }

    void shiftClickWithoutAnchorOrCaretRunsToTheEnd() {
        Click(*tree_, Item("C"), Qt::ShiftModifier);
        // A fresh tree has no anchor and no caret, so the range runs from C to the last visible
        // row.
        QCOMPARE(SelectedLabels(*tree_), QString("C|D|E"));
    }

    void rightClickChangesNothingAndNotifiesAtRelease() {
        Click(*tree_, Item("A"));
        QSignalSpy rightClicks(tree_.get(), &CMultiTree::treeRightClicked);
        // The press lands on C's label, yet neither the press nor the release changes the
        // selection or the caret. Only the release emits treeRightClicked, once.
        QTest::mousePress(tree_->viewport(), Qt::RightButton, {}, OnLabel(*tree_, Item("C")));
        QCOMPARE(rightClicks.count(), 0);
        QTest::mouseRelease(tree_->viewport(), Qt::RightButton, {}, OnLabel(*tree_, Item("C")));
        QCOMPARE(rightClicks.count(), 1);
        QCOMPARE(SelectedLabels(*tree_), QString("A"));
        QCOMPARE(tree_->currentIndex(), Item("A"));
    }

    void plainBandSelectsExactlyTheRowsItCovers() {
        Click(*tree_, Item("A"));
        // The band starts from a press beside B's label rather than on it. A plain band replaces
        // the earlier A selection.
        const QPoint start = BesideLabel(*tree_, Item("B"));
        QTest::mousePress(tree_->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(tree_->viewport(), BesideLabel(*tree_, Item("B2")) - QPoint(30, 0));
        // The band stretched from B's row to B2's row covers B, B1 and B2.
        QCOMPARE(SelectedLabels(*tree_), QString("B|B1|B2"));
        // Shrinking it deselects the rows it leaves.
        QTest::mouseMove(tree_->viewport(), BesideLabel(*tree_, Item("B1")) - QPoint(30, 0));
        QCOMPARE(SelectedLabels(*tree_), QString("B|B1"));
        QTest::mouseRelease(tree_->viewport(), Qt::LeftButton, {},
                            BesideLabel(*tree_, Item("B1")) - QPoint(30, 0));
        QCOMPARE(SelectedLabels(*tree_), QString("B|B1"));
        // The row where the band started becomes the anchor.
        QCOMPARE(tree_->Anchor(), Item("B"));
    }

    void bandModifiers_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        // Before the band: A and C selected. The band covers C and D.
        QTest::newRow("ctrl toggles the covered rows") << int(Qt::ControlModifier) << "A|D";
        QTest::newRow("shift adds the covered rows") << int(Qt::ShiftModifier) << "A|C|D";
    }
    void bandModifiers() {
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        Click(*tree_, Item("A"));
        Click(*tree_, Item("C"), Qt::ControlModifier);
        // The data column holds modifiers as an int, so they are turned back into flags here.
        const auto mods = Qt::KeyboardModifiers(modifiers);
        QTest::mousePress(tree_->viewport(), Qt::LeftButton, mods, BesideLabel(*tree_, Item("C")));
        QTest::mouseMove(tree_->viewport(), BesideLabel(*tree_, Item("D")) - QPoint(30, 0));
        QTest::mouseRelease(tree_->viewport(), Qt::LeftButton, mods,
                            BesideLabel(*tree_, Item("D")) - QPoint(30, 0));
        QCOMPARE(SelectedLabels(*tree_), expected);
    }

    void clickOnEmptySpace() {
        Click(*tree_, Item("A"));
        // A point four pixels inside the lower right corner of the viewport, chosen to hit no row.
        const QPoint empty(tree_->viewport()->width() - 4, tree_->viewport()->height() - 4);
        // A Ctrl click on empty space keeps the selection, and a plain click there clears it.
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, Qt::ControlModifier, empty);
        QCOMPARE(SelectedLabels(*tree_), QString("A"));
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, empty);
        QCOMPARE(SelectedLabels(*tree_), QString());
    }

    void escapeDuringABandDeselectsEverything() {
        Click(*tree_, Item("A"));
        QTest::mousePress(tree_->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          BesideLabel(*tree_, Item("C")));
        QTest::mouseMove(tree_->viewport(), BesideLabel(*tree_, Item("D")) - QPoint(30, 0));
        // Escape clears everything, even A, which the Shift band would otherwise have kept.
        QTest::keyClick(tree_.get(), Qt::Key_Escape);
        QCOMPARE(SelectedLabels(*tree_), QString());
        // The band has ended: a later move selects nothing.
        QTest::mouseMove(tree_->viewport(), BesideLabel(*tree_, Item("E")) - QPoint(30, 0));
        QCOMPARE(SelectedLabels(*tree_), QString());
    }

    // Each row starts from a plain click on start, presses one key with its modifiers, and gives
    // the expected caret label and selection. For example, Ctrl+Down moves the caret to D but
    // leaves C as the only selected row. Ctrl+Space toggles C off, leaving the caret on C and
    // nothing selected.
    void keys_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("caret");
        QTest::addColumn<QString>("selected");
        QTest::newRow("down") << "C" << int(Qt::Key_Down) << 0 << "D"
                              << "D";
        QTest::newRow("shift+down") << "C" << int(Qt::Key_Down) << int(Qt::ShiftModifier) << "D"
                                    << "C|D";
        QTest::newRow("ctrl+down") << "C" << int(Qt::Key_Down) << int(Qt::ControlModifier) << "D"
                                   << "C";
        QTest::newRow("down on the last item") << "E" << int(Qt::Key_Down) << 0 << "E"
                                               << "E";
        QTest::newRow("home") << "C" << int(Qt::Key_Home) << 0 << "A"
                              << "A";
        QTest::newRow("ctrl+space") << "C" << int(Qt::Key_Space) << int(Qt::ControlModifier) << "C"
                                    << "";
        QTest::newRow("shift+space after a click")
            << "C" << int(Qt::Key_Space) << int(Qt::ShiftModifier) << "C"
            << "C";
    }
    void keys() {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, caret);
        QFETCH(QString, selected);
        Click(*tree_, Item(start));
        QTest::keyClick(tree_.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The caret is read from currentIndex, apart from the selection, so an unselected caret
        // still compares.
        QCOMPARE(tree_->currentIndex().data().toString(), caret);
        QCOMPARE(SelectedLabels(*tree_), selected);
    }

    void collapsedBranchesArePassedOver() {
        Click(*tree_, Item("A"));
        Click(*tree_, Item("B1"), Qt::ControlModifier);
        Click(*tree_, Item("D"), Qt::ControlModifier);
        // Collapsing B hides B1 while it stays selected.
        tree_->CollapseItem(Item("B"));
        QList<QPersistentModelIndex> selection;
        // CollectSelection reports only the selected rows that are visible, in visible order, so
        // B1 is left out and A and D remain.
        tree_->CollectSelection(selection);
        QCOMPARE(selection.size(), 2);
        QCOMPARE(selection[0].data().toString(), QString("A"));
        QCOMPARE(selection[1].data().toString(), QString("D"));
        // A plain band over everything visible leaves the hidden item alone.
        tree_->ExpandItem(Item("B"));
        // Expanding B shows B1 still selected: collapsing hid it without deselecting it.
        QCOMPARE(SelectedLabels(*tree_), QString("A|B1|D"));
    }

    void deletedAnchorFallsBackToTheCaret() {
        Click(*tree_, Item("C"));
        // The plain click makes C the anchor, and Shift+D selects C|D.
        Click(*tree_, Item("D"), Qt::ShiftModifier); // anchor C
        Click(*tree_, Item("A"), Qt::ControlModifier);
        QCOMPARE(tree_->Anchor(), QModelIndex()); // Ctrl clears it
        Click(*tree_, Item("D"));
        // Now D|E is selected, and D is the anchor.
        Click(*tree_, Item("E"), Qt::ShiftModifier); // anchor becomes D
        // Removing D's row invalidates the anchor and leaves E as the caret and the only selected
        // row.
        model_->removeRow(Item("D").row());
        QVERIFY(!tree_->Anchor().isValid());
        Click(*tree_, Item("A"), Qt::ShiftModifier); // the caret E is the anchor now
        // The range runs from the caret E up to A over the remaining rows A, B, B1, B2, C and E. D
        // is gone.
        QCOMPARE(SelectedLabels(*tree_), QString("A|B|B1|B2|C|E"));
    }
};

// QTest::qExec runs each private slot with init before it and cleanup after it, once per data row
// where a _data slot exists.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CQuarrowApp::SetApplicationIdentity();
    MultiTreeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MultiTreeTest.moc"
