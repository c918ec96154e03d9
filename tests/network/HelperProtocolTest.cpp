// The frames between the program and its SMB helpers: what one side writes the other reads
// back unchanged, and anything malformed (cut short, oversized, out of bounds, unusable names,
// bytes left over) is refused rather than trusted.

#include "platform/HelperProtocol.h"

#include "platform/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>

namespace quarrow::helper {
namespace {

std::string PayloadOf(const std::string& frame) {
    return frame.substr(4);
}

TEST(HelperProtocol, MessagesReadBackAsWritten) {
    Request request;
    request.id = 7;
    request.kind = RequestKind::ReadFolder;
    request.timeoutMilliseconds = 5000;
    request.url = "smb://127.0.0.1/public/Dossier%20%C3%A9t%C3%A9/";
    request.login = Login{"user", "DOMAIN", std::string("pa\0ss", 5)};
    Request read;
    ASSERT_TRUE(DecodeRequest(PayloadOf(EncodeRequest(request)), read));
    EXPECT_EQ(read.id, 7u);
    EXPECT_EQ(read.kind, RequestKind::ReadFolder);
    EXPECT_EQ(read.timeoutMilliseconds, 5000u);
    EXPECT_EQ(read.url, request.url);
    ASSERT_TRUE(read.login.has_value());
    EXPECT_EQ(read.login->password, request.login->password);
    EXPECT_EQ(read.login->domain, "DOMAIN");

    DirectoryEntry file;
    file.name = "naïve \xff file";
    file.attributes = 0x21;
    file.size = 5368709120;
    file.hasCreated = true;
    file.created = {-86400, 5};
    file.modified = {1577934245, 999999999};
    uint32_t id = 0;
    std::vector<DirectoryEntry> files;
    ASSERT_TRUE(DecodeFiles(PayloadOf(EncodeFiles(9, {file, file})), id, files));
    EXPECT_EQ(id, 9u);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].name, file.name);
    EXPECT_EQ(files[1].size, file.size);
    EXPECT_EQ(files[1].created.tv_sec, -86400);
    EXPECT_EQ(files[1].modified.tv_nsec, 999999999);
    EXPECT_TRUE(files[1].hasCreated);

    std::vector<BrowseEntry> entries;
    ASSERT_TRUE(DecodeEntries(PayloadOf(EncodeEntries(3, {{"public", BrowseFileShare, "c"}})), id,
                              entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].comment, "c");

    Done done;
    ASSERT_TRUE(DecodeDone(PayloadOf(EncodeDone({4, 13})), done));
    EXPECT_EQ(done.error, 13);
}

TEST(HelperProtocol, MalformedPayloadsAreRefused) {
    const std::string files = PayloadOf(EncodeFiles(1, {DirectoryEntry{.name = "a"}}));
    const auto withCount = [&](uint32_t count) {
        std::string payload = files;
        for (int i = 0; i < 4; ++i)
            payload[5 + static_cast<size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
        return payload;
    };
    const auto filesNamed = [](std::string name) {
        return PayloadOf(EncodeFiles(1, {DirectoryEntry{.name = std::move(name)}}));
    };
    std::string hugeText = PayloadOf(EncodeEntries(1, {{"a", 0, ""}}));
    hugeText[9] = '\xff'; // the name's length runs far past the payload
    std::string badTime = files;
    badTime[badTime.size() - 1] = '\x7f'; // nanoseconds beyond a second
    const std::pair<const char*, std::string> cases[] = {
        {"cut short", files.substr(0, files.size() - 3)},
        {"bytes left over", files + "x"},
        {"a count beyond what the payload can hold", withCount(1000000)},
        {"a count of more than there is", withCount(2)},
        {"a text longer than the payload", hugeText},
        {"an empty name", filesNamed("")},
        {"a name with a separator", filesNamed("../etc")},
        {"a parent step", filesNamed("..")},
        {"a name with NUL", filesNamed(std::string("a\0b", 3))},
        {"nanoseconds out of range", badTime},
        {"another message type", PayloadOf(EncodeDone({1, 0}))},
    };
    for (const auto& [what, payload] : cases) {
        SCOPED_TRACE(what);
        uint32_t id = 0;
        std::vector<DirectoryEntry> decoded;
        EXPECT_FALSE(DecodeFiles(payload, id, decoded));
    }
    Request request;
    std::string notSmb = PayloadOf(EncodeRequest({1, RequestKind::Stat, 0, "file:///etc/", {}}));
    EXPECT_FALSE(DecodeRequest(notSmb, request));
    std::string badKind = PayloadOf(EncodeRequest({1, RequestKind::Stat, 0, "smb://x/", {}}));
    badKind[5] = 9;
    EXPECT_FALSE(DecodeRequest(badKind, request));
    Done done;
    EXPECT_FALSE(DecodeDone(PayloadOf(EncodeDone({1, -5})), done));
}

TEST(HelperProtocol, ChangesOfAWatchReadBackAndUnusablePathsAreRefused) {
    uint32_t id = 0;
    ASSERT_TRUE(DecodeWatching(PayloadOf(EncodeWatching(5)), id));
    EXPECT_EQ(id, 5u);
    const std::vector<Change> sent = {{ChangeRenamedTo, "Dossier été/level 2/naïve"},
                                      {ChangeRemoved, "a"}};
    std::vector<Change> changes;
    ASSERT_TRUE(DecodeChanges(PayloadOf(EncodeChanges(6, sent)), id, changes));
    EXPECT_EQ(id, 6u);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].action, ChangeRenamedTo);
    EXPECT_EQ(changes[0].path, sent[0].path);
    EXPECT_EQ(changes[1].path, "a");

    const auto changed = [](uint32_t action, std::string path) {
        return PayloadOf(EncodeChanges(1, {{action, std::move(path)}}));
    };
    std::string manyCounted = changed(ChangeAdded, "a");
    manyCounted[8] = ''; // the count's top byte
    const std::pair<const char*, std::string> cases[] = {
        {"an empty path", changed(ChangeAdded, "")},
        {"a leading separator", changed(ChangeAdded, "/etc")},
        {"a trailing separator", changed(ChangeAdded, "a/")},
        {"an empty name inside", changed(ChangeAdded, "a//b")},
        {"a parent step", changed(ChangeAdded, "a/../../b")},
        {"a NUL", changed(ChangeAdded, std::string("a\0b", 3))},
        {"no action", changed(0, "a")},
        {"an action beyond the known", changed(ChangeStreamModified + 1, "a")},
        {"a count beyond what the payload can hold", manyCounted},
        {"bytes left over", changed(ChangeAdded, "a") + "x"},
        {"another message type", PayloadOf(EncodeWatching(1))},
    };
    for (const auto& [what, payload] : cases) {
        SCOPED_TRACE(what);
        std::vector<Change> decoded;
        EXPECT_FALSE(DecodeChanges(payload, id, decoded));
    }
    EXPECT_FALSE(DecodeWatching(PayloadOf(EncodeWatching(1)) + "x", id));
}

// Frames through a real socket pair: lengths out of bounds, a peer that closes part-way, and
// one that says nothing until the deadline.
TEST(HelperProtocol, FramesOnASocketAreBoundedInSizeAndTime) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    UniqueFd reader(ends[0]);
    UniqueFd writer(ends[1]);
    std::string payload;

    ASSERT_TRUE(WriteFrame(writer.Get(), EncodeDone({1, 0})));
    EXPECT_EQ(ReadFrame(reader.Get(), payload, 1000), ReadResult::Frame);
    EXPECT_EQ(TypeOf(payload), MessageType::Done);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadFrame(reader.Get(), payload, 200), ReadResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));

    for (const std::string& header :
         {std::string("\0\0\0\0", 4), std::string("\x01\x00\x10\x00", 4)}) {
        ASSERT_EQ(::write(writer.Get(), header.data(), header.size()), 4);
        EXPECT_EQ(ReadFrame(reader.Get(), payload, 1000), ReadResult::Malformed);
    }

    const std::string frame = EncodeDone({1, 0});
    ASSERT_EQ(::write(writer.Get(), frame.data(), 6), 6);
    writer.Reset();
    EXPECT_EQ(ReadFrame(reader.Get(), payload, 1000), ReadResult::Malformed);
    EXPECT_EQ(ReadFrame(reader.Get(), payload, 1000), ReadResult::Closed);
}

// A launcher's answer is a helper or a reason, never both or neither; a Launch carries nothing.
TEST(HelperProtocol, LaunchAnswersAreAHelperOrAReason) {
    Launched launched;
    ASSERT_TRUE(DecodeLaunched(PayloadOf(EncodeLaunched({4242, 0})), launched));
    EXPECT_EQ(launched.pid, 4242u);
    ASSERT_TRUE(DecodeLaunched(PayloadOf(EncodeLaunched({0, EAGAIN})), launched));
    EXPECT_EQ(launched.error, EAGAIN);
    EXPECT_TRUE(DecodeLaunch(PayloadOf(EncodeLaunch())));

    const std::pair<const char*, Launched> refused[] = {
        {"neither a helper nor a reason", {0, 0}},
        {"a helper and a reason", {4242, EAGAIN}},
        {"a process number beyond a pid", {0x80000000u, 0}},
        {"a negative reason", {0, -1}},
    };
    for (const auto& [what, answer] : refused) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(DecodeLaunched(PayloadOf(EncodeLaunched(answer)), launched));
    }
    EXPECT_FALSE(DecodeLaunch(PayloadOf(EncodeLaunch()) + "x"));
    EXPECT_FALSE(DecodeLaunch(PayloadOf(EncodeDone({1, 0}))));
}

// A descriptor written with a frame arrives with it, still open on the same socket; a frame
// without one reads as a frame with none, and the stream stays in step after both.
TEST(HelperProtocol, ADescriptorTravelsWithItsFrame) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    UniqueFd reader(ends[0]);
    UniqueFd writer(ends[1]);
    int passed[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, passed), 0);
    UniqueFd kept(passed[0]);
    UniqueFd sent(passed[1]);

    ASSERT_TRUE(WriteFrameWithDescriptor(writer.Get(), EncodeLaunch(), sent.Get()));
    sent.Reset();
    ASSERT_TRUE(WriteFrame(writer.Get(), EncodeLaunch()));
    std::string payload;
    UniqueFd received;
    ASSERT_EQ(ReadFrameWithDescriptor(reader.Get(), payload, received), ReadResult::Frame);
    EXPECT_TRUE(DecodeLaunch(payload));
    ASSERT_TRUE(received.Valid());
    ASSERT_EQ(::write(received.Get(), "x", 1), 1);
    char byte = 0;
    EXPECT_EQ(::read(kept.Get(), &byte, 1), 1);
    EXPECT_EQ(byte, 'x');

    ASSERT_EQ(ReadFrameWithDescriptor(reader.Get(), payload, received), ReadResult::Frame);
    EXPECT_TRUE(DecodeLaunch(payload));
    EXPECT_FALSE(received.Valid());
    writer.Reset();
    EXPECT_EQ(ReadFrameWithDescriptor(reader.Get(), payload, received), ReadResult::Closed);
}

} // namespace
} // namespace quarrow::helper
