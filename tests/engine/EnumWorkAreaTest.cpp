#include "Listings.h"
#include "platform/LocalSystem.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <map>

namespace quarrow {
namespace {

// A machine with a recorded mount table, labels by device and a log of what was asked. Drive
// types come from the real probe: the devices below do not exist, so block devices read as
// fixed disks and the rest by their file system.
class RecordedSystem : public LocalSystem {
public:
    RecordedSystem(const std::string& mountInfo, std::map<std::string, std::string> labels)
        : LocalSystem(Sources{mountInfo, false, "/nonexistent", "/nonexistent"}),
          labels_(std::move(labels)) {}

    DriveType TypeOf(const MountEntry& drive) const override {
        typeQueries.push_back(drive.mountPoint);
        return LocalSystem::TypeOf(drive);
    }
    std::optional<std::string> VolumeLabel(const MountEntry& drive,
                                           size_t bufferSize) const override {
        labelQueries.push_back(drive.mountPoint);
        const auto found = labels_.find(drive.source);
        // Like the system's query: a label that does not fit the buffer fails.
        if (found == labels_.end() || found->second.size() + 1 > bufferSize)
            return std::nullopt;
        return found->second;
    }

    mutable std::vector<std::string> typeQueries;
    mutable std::vector<std::string> labelQueries;

private:
    std::map<std::string, std::string> labels_;
};

// mountinfo as the kernel writes it; libmount parses it as it parses the live one.
constexpr const char* MountInfo = "21 1 0:20 / /proc rw,relatime - proc proc rw\n"
                                  "22 1 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
                                  "23 1 0:6 / /dev rw - devtmpfs udev rw,mode=755\n"
                                  "24 23 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
                                  "1 0 8:1 / / rw,relatime - ext4 /dev/qtest1 rw\n"
                                  "25 1 0:24 / /run rw - tmpfs tmpfs rw,mode=755\n"
                                  "26 25 0:25 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                                  "27 1 0:26 / /tmp rw - tmpfs tmpfs rw\n"
                                  "28 1 8:2 / /home rw - ext4 /dev/qtest2 rw\n"
                                  "29 1 11:0 / /media/cdrom ro - iso9660 /dev/qtest-sr0 ro\n"
                                  "30 1 8:3 / /srv rw - ext4 /dev/qtest3 rw\n"
                                  "31 1 8:4 / /opt rw - xfs /dev/qtest4 rw\n"
                                  "32 1 0:27 / /mnt/cgroup rw - cgroup2 cgroup2 rw\n"
                                  "33 1 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
                                  "34 1 0:28 / /mnt/share rw - cifs //files/public rw\n"
                                  "35 1 8:5 / /mnt/over rw - ext4 /dev/qtest5 rw\n"
                                  "36 1 8:6 / /mnt/my\\040disk rw - ext4 /dev/qtest6 rw\n"
                                  "37 1 0:29 / /net rw - autofs systemd-1 rw\n"
                                  "38 35 0:30 / /mnt/over rw - tmpfs tmpfs rw\n"
                                  "39 1 0:31 / /mnt/remote rw - fuse.sshfs me@host: rw\n";

const std::map<std::string, std::string> Labels = {
    {"/dev/qtest1", "System"},           {"/dev/qtest2", "Data"},
    {"/dev/qtest-sr0", "DISC"},          // a labelled disc in a CD drive: never asked
    {"/dev/qtest3", "Sixteen chars..."}, // 16 bytes: does not fit the 16-byte buffer
    {"/dev/qtest4", "Fifteen chars.."},  // 15 bytes: fits with the terminator
    {"/dev/qtest5", "Hidden"},           // mounted over by a tmpfs
    {"/dev/qtest6", "Spaces"},
};

struct Fixture {
    test::TempTree tree;
    std::unique_ptr<RecordedSystem> local;
    std::unique_ptr<CQuarrowDoc> document;
    ResourceNode workArea;

    Fixture() {
        tree.File("mountinfo", MountInfo);
        local = std::make_unique<RecordedSystem>(tree.Path("mountinfo"), Labels);
        document = std::make_unique<CQuarrowDoc>(*local);
        workArea.kind = NodeKind::WorkArea;
        workArea.name = workArea.path = workArea.comment = "Work Area";
    }
};

TEST(EnumWorkArea, ListsTheMountsAUserCallsDrivesInTableOrder) {
    Fixture fixture;
    const ChildListing seen = fixture.document->EnumWorkArea(fixture.workArea);
    EXPECT_EQ(seen.error, 0);

    const std::pair<const char*, const char*> drives[] = {
        {"System (/)", "/"},
        {"(/tmp)", "/tmp/"},
        {"Data (/home)", "/home/"},
        {"(/media/cdrom)", "/media/cdrom/"},
        {"(/srv)", "/srv/"},
        {"Fifteen chars.. (/opt)", "/opt/"},
        {"(/mnt/share)", "/mnt/share/"},
        {"Spaces (/mnt/my disk)", "/mnt/my disk/"},
        {"(/mnt/over)", "/mnt/over/"},
        {"(/mnt/remote)", "/mnt/remote/"},
    };
    ASSERT_EQ(seen.children.size(), std::size(drives))
        << testing::PrintToString(test::NamesOf(seen));
    for (size_t i = 0; i < std::size(drives); ++i) {
        const ResourceNode& node = *seen.children[i];
        EXPECT_EQ(node.name, drives[i].first);
        EXPECT_EQ(node.path, drives[i].second);
        EXPECT_EQ(node.kind, NodeKind::Drive);
        EXPECT_EQ(node.flags, 3u);
        EXPECT_EQ(node.comment, "");
        EXPECT_EQ(node.parent, &fixture.workArea);
    }
    // Fixed, network and RAM drives are asked for their label; the CD drive is not.
    EXPECT_EQ(fixture.local->labelQueries,
              (std::vector<std::string>{"/", "/tmp", "/home", "/srv", "/opt", "/mnt/share",
                                        "/mnt/my disk", "/mnt/over", "/mnt/remote"}));
}

TEST(EnumWorkArea, AnUnreadableMountTableListsNoDrives) {
    test::TempTree tree;
    RecordedSystem local(tree.Path("missing"), Labels);
    CQuarrowDoc document(local);
    ResourceNode workArea;
    workArea.kind = NodeKind::WorkArea;
    const ChildListing seen = document.EnumWorkArea(workArea);
    EXPECT_TRUE(seen.children.empty());
}

} // namespace
} // namespace quarrow
