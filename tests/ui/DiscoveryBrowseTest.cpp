// The window inside the client namespace of tests/discovery/netns-fixture.sh: servers that
// announce themselves appear in the tree, and one is browsed by its name, which resolves
// nowhere there.
#include "UiTestSupport.h"
#include "frame/CMainFrame.h"
#include "frame/CommandState.h"
#include "platform/DnsSdBrowser.h"
#include "platform/ServerDirectory.h"
#include "views/CQuarrowView.h"

#include <QTreeView>
#include <chrono>
#include <future>

using namespace quarrow;
using namespace quarrow::test;

class DiscoveryBrowseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsSet("QUARROW_NETNS_UNAVAILABLE"))
            QSKIP(qPrintable("network namespaces unavailable: " +
                             qEnvironmentVariable("QUARROW_NETNS_UNAVAILABLE")));
        QVERIFY2(qEnvironmentVariableIsSet("QUARROW_NETNS_DIR"),
                 "run through ctest (tests/discovery/run-in-client.sh inside the netns fixture)");
    }
    void init() { ResetProfile(); }

    void announcedServersShowInTheTreeAndOpenByName() {
        CMainFrame frame;
        frame.show();
        CLeftView* left = frame.LeftView();
        QVERIFY(WaitUntilListed(*left));
        const QModelIndex neighborhood =
            left->FindChildByName("Network Neighborhood", left->RootItem());
        QVERIFY(neighborhood.isValid());
        // avahi publishes a few seconds after it starts: Refresh asks again until it shows.
        QVERIFY(Expand(*left, neighborhood));
        for (int round = 0;
             round < 20 && !left->FindChildByName("Dnssdhost", neighborhood).isValid(); ++round) {
            QTest::qWait(500);
            frame.Action(command::RefreshTree)->trigger();
            QVERIFY(WaitUntilListed(*left));
        }
        QVERIFY(left->FindChildByName("Dnssdhost", neighborhood).isValid());

        // A server announced with its workgroup sits under it in All Network, and its shares
        // list although its name resolves nowhere.
        QModelIndex at = left->RootItem();
        for (const char* name : {"All Network", "Windows Network", "Quarrownet", "Wsdhost"}) {
            at = left->FindChildByName(name, at);
            QVERIFY2(at.isValid(), name);
            QVERIFY(Expand(*left, at));
        }
        QVERIFY(left->FindChildByName("pub", at).isValid());

        // Typed by name, the address shows as any other: the tree on the server, the share
        // selected in the list.
        QVERIFY(GoTo(frame, R"(\\WSDHOST\pub)"));
        QCOMPARE(left->currentIndex().data().toString(), QString("Wsdhost"));
        QCOMPARE(SelectedRow(frame), QString("pub"));
    }

    // Runs after the test above, once the announcer answers. The views list the network
    // before DNS-SD may answer and show the server when it does, without a Refresh.
    void aServerAnnouncedAfterTheFirstListingJoinsBothViews() {
        using namespace std::chrono_literals;
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        const std::chrono::milliseconds browse = 1500ms;
        auto directory = std::make_shared<ServerDirectory>(
            std::vector<DiscoverySource>{[opened, browse](const DiscoveryProgress& progress) {
                while (opened.wait_for(20ms) != std::future_status::ready && !progress.Cancelled())
                    continue;
                DnsSdBrowseOptions options;
                options.timeout = browse;
                options.progress = progress;
                return BrowseDnsSd(options);
            }},
            0ms);
        CMainFrame frame;
        frame.Session().UseServerDirectory(directory);
        frame.show();
        CLeftView* left = frame.LeftView();
        QVERIFY(WaitUntilListed(*left));
        const QModelIndex neighborhood =
            left->FindChildByName("Network Neighborhood", left->RootItem());
        QVERIFY(Expand(*left, neighborhood));
        left->MakeCaret(neighborhood);
        QVERIFY(WaitUntilShown(frame));
        QVERIFY(!left->FindChildByName("Dnssdhost", neighborhood).isValid());

        const auto listed = [&frame] {
            const ResourceListModel& rows = frame.RightView()->ListModel();
            for (int row = 0; row < rows.rowCount({}); ++row)
                if (const ResourceNode* node = rows.NodeAt(row);
                    node != nullptr &&
                    QString::fromStdString(node->name).compare("Dnssdhost", Qt::CaseInsensitive) ==
                        0)
                    return true;
            return false;
        };
        QVERIFY(!listed());
        gate.set_value();
        // Let go, the source browses for its time and tells of the server as it learns it.
        const int told = static_cast<int>(WaitBound(browse).count());
        QTRY_VERIFY_WITH_TIMEOUT(left->FindChildByName("Dnssdhost", neighborhood).isValid(), told);
        QTRY_VERIFY_WITH_TIMEOUT(listed(), told);
    }
};

QTEST_MAIN(DiscoveryBrowseTest)
#include "DiscoveryBrowseTest.moc"
