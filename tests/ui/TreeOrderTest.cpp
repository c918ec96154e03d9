// The order of the left tree's children: folders by name as the right list sorts them, whatever
// order the file system lists them in; the Desktop's children and the drives as listed.
#include "UiTestSupport.h"
#include "session/DesktopSession.h"
#include "support/TempTree.h"

#include <QAbstractItemModelTester>

using namespace quarrow;
using namespace quarrow::test;

class TreeOrderTest : public QObject {
    Q_OBJECT

    static QStringList ChildLabels(const CLeftView& view, const QModelIndex& item) {
        QStringList labels;
        for (int row = 0; row < view.model()->rowCount(item); ++row)
            labels.append(view.model()->index(row, 0, item).data().toString());
        return labels;
    }

    // The names of the children of node, in the order its listing hands them over.
    static QStringList ListedNames(CQuarrowDoc& document, const ResourceNode* node) {
        QStringList names;
        for (const auto& child : document.EnumChildren(ListDirectories, *node).children)
            names.append(QString::fromStdString(child->name));
        return names;
    }

private Q_SLOTS:
    void init() { ResetProfile(); }

    // Names made in a shuffled order, in both letter cases, with non-ASCII letters and marks:
    // letters A to Z compare without case, every other byte by value (so digits and '_' come
    // first, UTF-8 letters last); files never show in the tree.
    void foldersComeByNameAsInTheRightList() {
        TempTree tree;
        const QStringList made = {"gamma",   "Zulu",  "ärger", "10",    "beta", "_under",
                                  "Échelle", "delta", "9",     "Alpha", "Beta2"};
        for (const QString& name : made)
            tree.Folder(name.toStdString());
        tree.File("aaa-file.txt");
        const QStringList expected = {"10",    "9",     "_under", "Alpha",   "beta", "Beta2",
                                      "delta", "gamma", "Zulu",   "Échelle", "ärger"};

        DesktopSession session;
        CLeftView left(session);
        QAbstractItemModelTester tester(left.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        left.show();
        QVERIFY(WaitUntilListed(left));
        const QModelIndex folder = AddFolderToTree(left, tree.Root());
        QVERIFY(Expand(left, folder));
        QCOMPARE(ChildLabels(left, folder), expected);

        // The right list of the same folder, in its default order (by name, ascending).
        auto document = std::make_shared<CQuarrowDoc>(session.Local(), &session.Network());
        CQuarrowView right(session, document);
        QVERIFY(List(right, left.NodeOf(folder)));
        QStringList rows;
        for (int row = 0; row < right.ListModel().rowCount({}); ++row)
            rows.append(right.ListModel().index(row, 0).data().toString());
        rows.removeAll("aaa-file.txt");
        QCOMPARE(rows, expected);

        // A refresh puts new folders in their places and keeps the caret and what is expanded.
        const QModelIndex gamma = left.FindChildByName("gamma", folder);
        tree.Folder("gamma/inner");
        QVERIFY(Expand(left, gamma));
        left.MakeCaret(left.FindChildByName("delta", folder));
        tree.Folder("Charlie").Folder("0zero").Folder("zz-last");
        QVERIFY(Refresh(left, folder));
        QCOMPARE(ChildLabels(left, folder),
                 (QStringList{"0zero", "10", "9", "_under", "Alpha", "beta", "Beta2", "Charlie",
                              "delta", "gamma", "Zulu", "zz-last", "Échelle", "ärger"}));
        QCOMPARE(left.currentIndex().data().toString(), QString("delta"));
        QVERIFY(left.IsItemSelected(left.currentIndex()));
        const QModelIndex gammaAfter = left.FindChildByName("gamma", folder);
        QVERIFY(left.isExpanded(gammaAfter));
        QCOMPARE(ChildLabels(left, gammaAfter), QStringList{"inner"});
    }

    // The Desktop's children keep their fixed order and the drives the mount table's.
    void desktopAndDrivesKeepTheirListedOrder() {
        DesktopSession session;
        CLeftView left(session);
        left.show();
        QVERIFY(WaitUntilListed(left));
        CQuarrowDoc& document = left.Document();
        const QModelIndex root = left.RootItem();
        QCOMPARE(ChildLabels(left, root), ListedNames(document, left.NodeOf(root)));
        const QModelIndex workArea = left.FindChildByName("Work Area", root);
        QVERIFY(Expand(left, workArea));
        QCOMPARE(ChildLabels(left, workArea), ListedNames(document, left.NodeOf(workArea)));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CQuarrowApp::SetApplicationIdentity();
    TreeOrderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TreeOrderTest.moc"
