/*
 * Frames helper messages as a 4-byte little-endian payload length followed by the payload, whose
 * first byte is its MessageType. FrameWriter appends little-endian fields and length-prefixed
 * texts. FrameReader takes them back; once any read runs short it stays failed and yields zeros,
 * so a decoder can read every field and check the result once. Each Decode function also refuses
 * trailing bytes, out-of-range values, and names the program could not append to a path.
 * WriteFrame and ReadFrame move frames over a socket; their descriptor variants pass one
 * descriptor with the first byte.
 */
#include "platform/HelperProtocol.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quarrow::helper {
namespace {

// The smallest encoding of one record, used to bound a decoded count before looping. A browse
// entry is two text lengths and a type (12 bytes). A file entry is a name length, attributes,
// size, the created flag and three 12-byte times (53 bytes). A change is an action, a path length
// and one path byte (9 bytes).
constexpr size_t MinBrowseEntry = 4 + 4 + 4;                 // empty texts
constexpr size_t MinFileEntry = 4 + 4 + 8 + 1 + 3 * (8 + 4); // empty name
constexpr size_t MinChange = 4 + 4 + 1;                      // a path of one byte
// ReadTime refuses a nanosecond field at or above this, so every decoded tv_nsec is below one
// second.
constexpr uint32_t NanosecondsPerSecond = 1'000'000'000;

// A name the program may append to a path: not empty, no separator, no NUL, not "." or "..".
bool UsableName(std::string_view name) {
    // The set is given an explicit length of 2 so that the NUL byte is part of it; a plain "/\0"
    // literal would end at the NUL.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

void WriteTime(FrameWriter& writer, const timespec& time) {
    // A time takes 12 bytes: the seconds as 64 bits, then the nanoseconds as 32 bits, matching
    // ReadTime's order.
    writer.U64(static_cast<uint64_t>(time.tv_sec));
    writer.U32(static_cast<uint32_t>(time.tv_nsec));
}

timespec ReadTime(FrameReader& reader) {
    timespec time{};
    time.tv_sec = static_cast<time_t>(reader.U64());
    const uint32_t nanoseconds = reader.U32();
    // The value is still filled in on failure; the decoders check Failed and drop the whole
    // payload.
    if (nanoseconds >= NanosecondsPerSecond)
        reader.Fail();
    time.tv_nsec = static_cast<long>(nanoseconds);
    return time;
}

// A payload's type byte, checked against the one expected.
bool Expect(FrameReader& reader, MessageType type) {
    // An empty payload reads as 0 and marks the reader failed; the Failed check keeps that from
    // matching a type whose value is 0.
    return reader.U8() == static_cast<uint8_t>(type) && !reader.Failed();
}

bool Complete(const FrameReader& reader) {
    return !reader.Failed() && reader.AtEnd();
}

} // namespace

// Every piece between separators must be a usable name. "a/b" passes. "a//b", "/a", "a/" and
// "a/../b" fail, because one piece is empty or "..". For "a/", the second round sees "" and
// returns false.
bool UsableChangePath(std::string_view path) {
    // Ends: each round takes a name and its separator off path.
    for (;;) {
        const size_t slash = path.find('/');
        if (!UsableName(path.substr(0, slash)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        path.remove_prefix(slash + 1);
    }
}

FrameWriter::FrameWriter(MessageType type) {
    // Every payload begins with its type byte, which TypeOf and Expect read back.
    U8(static_cast<uint8_t>(type));
}

void FrameWriter::U8(uint8_t value) {
    payload_.push_back(static_cast<char>(value));
}

void FrameWriter::U32(uint32_t value) {
    // Lowest byte first: 0x01020304 is written as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        payload_.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void FrameWriter::U64(uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8)
        payload_.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void FrameWriter::Text(std::string_view text) {
    // An over-long text is cut to MaxText bytes rather than refused, so the length written always
    // passes FrameReader::Text's check.
    if (text.size() > MaxText)
        text = text.substr(0, MaxText);
    U32(static_cast<uint32_t>(text.size()));
    payload_.append(text);
}

std::string FrameWriter::Finish() const {
    // An oversized payload gives an empty frame, and WriteFrame and WriteFrameWithDescriptor
    // refuse an empty frame, so it is never sent.
    if (payload_.size() > MaxFrame)
        return {};
    std::string frame;
    frame.reserve(4 + payload_.size());
    const auto size = static_cast<uint32_t>(payload_.size());
    for (int shift = 0; shift < 32; shift += 8)
        frame.push_back(static_cast<char>((size >> shift) & 0xFF));
    frame += payload_;
    return frame;
}

bool FrameReader::Take(size_t count, std::string_view& bytes) {
    // Once failed, every later Take fails too, even one that would fit. U8, U32 and U64 then
    // return 0, and Text returns an empty string.
    if (failed_ || rest_.size() < count) {
        failed_ = true;
        return false;
    }
    bytes = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return true;
}

uint8_t FrameReader::U8() {
    std::string_view bytes;
    return Take(1, bytes) ? static_cast<uint8_t>(bytes[0]) : 0;
}

uint32_t FrameReader::U32() {
    std::string_view bytes;
    if (!Take(4, bytes))
        return 0;
    uint32_t value = 0;
    // The bytes are taken from the highest down, undoing the writer's lowest-first order.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    return value;
}

uint64_t FrameReader::U64() {
    std::string_view bytes;
    if (!Take(8, bytes))
        return 0;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    return value;
}

std::string FrameReader::Text() {
    const uint32_t size = U32();
    std::string_view bytes;
    // A length above MaxText is refused before any bytes are taken. A length longer than what
    // remains fails in Take.
    if (size > MaxText || !Take(size, bytes)) {
        failed_ = true;
        return {};
    }
    return std::string(bytes);
}

std::string EncodeConfigure(const Configure& configure) {
    FrameWriter writer(MessageType::Configure);
    writer.U32(configure.port);
    writer.Text(configure.configFile);
    return writer.Finish();
}

bool DecodeConfigure(std::string_view payload, Configure& configure) {
    FrameReader reader(payload);
    if (!Expect(reader, MessageType::Configure))
        return false;
    const uint32_t port = reader.U32();
    configure.configFile = reader.Text();
    // Port 0 and values above 65535 are refused, and configure.port is set only after this check.
    if (port == 0 || port > 65535)
        return false;
    configure.port = static_cast<uint16_t>(port);
    return Complete(reader);
}

std::string EncodeRequest(const Request& request) {
    FrameWriter writer(MessageType::Request);
    writer.U32(request.id);
    writer.U8(static_cast<uint8_t>(request.kind));
    writer.U32(request.timeoutMilliseconds);
    writer.Text(request.url);
    writer.U8(request.login ? 1 : 0);
    if (request.login) {
        writer.Text(request.login->user);
        writer.Text(request.login->domain);
        writer.Text(request.login->password);
    }
    return writer.Finish();
}

bool DecodeRequest(std::string_view payload, Request& request) {
    FrameReader reader(payload);
    if (!Expect(reader, MessageType::Request))
        return false;
    request.id = reader.U32();
    const uint8_t kind = reader.U8();
    // A kind outside the ListEntries to WatchShare range is refused before the cast.
    if (kind < static_cast<uint8_t>(RequestKind::ListEntries) ||
        kind > static_cast<uint8_t>(RequestKind::WatchShare))
        return false;
    request.kind = static_cast<RequestKind>(kind);
    request.timeoutMilliseconds = reader.U32();
    request.url = reader.Text();
    const uint8_t hasLogin = reader.U8();
    // The login flag must be 0 or 1. With 1, the user, domain and password follow in that order,
    // as EncodeRequest writes them.
    if (hasLogin > 1)
        return false;
    request.login.reset();
    if (hasLogin == 1) {
        Login login;
        login.user = reader.Text();
        login.domain = reader.Text();
        login.password = reader.Text();
        request.login = std::move(login);
    }
    return Complete(reader) && request.url.starts_with("smb://") &&
           request.url.find('\0') == std::string::npos;
}

std::string EncodeEntries(uint32_t id, const std::vector<BrowseEntry>& entries) {
    FrameWriter writer(MessageType::Entries);
    writer.U32(id);
    writer.U32(static_cast<uint32_t>(entries.size()));
    for (const BrowseEntry& entry : entries) {
        writer.Text(entry.name);
        writer.U32(entry.type);
        writer.Text(entry.comment);
    }
    return writer.Finish();
}

bool DecodeEntries(std::string_view payload, uint32_t& id, std::vector<BrowseEntry>& entries) {
    FrameReader reader(payload);
    if (!Expect(reader, MessageType::Entries))
        return false;
    id = reader.U32();
    const uint32_t count = reader.U32();
    // A count the remaining bytes cannot hold is refused before any entry is read. For example, 30
    // remaining bytes allow at most 2 browse entries.
    if (reader.Failed() || count > reader.Remaining() / MinBrowseEntry)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        BrowseEntry entry;
        entry.name = reader.Text();
        entry.type = reader.U32();
        entry.comment = reader.Text();
        // A single unusable name ("", "..", "a/b") refuses the whole payload. Entries pushed
        // before it stay in the vector.
        if (reader.Failed() || !UsableName(entry.name))
            return false;
        entries.push_back(std::move(entry));
    }
    return Complete(reader);
}

std::string EncodeFiles(uint32_t id, const std::vector<DirectoryEntry>& files) {
    FrameWriter writer(MessageType::Files);
    writer.U32(id);
    writer.U32(static_cast<uint32_t>(files.size()));
    for (const DirectoryEntry& file : files) {
        writer.Text(file.name);
        writer.U32(file.attributes);
        writer.U64(file.size);
        writer.U8(file.hasCreated ? 1 : 0);
        WriteTime(writer, file.created);
        WriteTime(writer, file.accessed);
        WriteTime(writer, file.modified);
    }
    return writer.Finish();
}

bool DecodeFiles(std::string_view payload, uint32_t& id, std::vector<DirectoryEntry>& files) {
    FrameReader reader(payload);
    if (!Expect(reader, MessageType::Files))
        return false;
    id = reader.U32();
    const uint32_t count = reader.U32();
    if (reader.Failed() || count > reader.Remaining() / MinFileEntry)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        DirectoryEntry file;
        file.name = reader.Text();
        file.attributes = reader.U32();
        file.size = reader.U64();
        const uint8_t hasCreated = reader.U8();
        file.created = ReadTime(reader);
        file.accessed = ReadTime(reader);
        file.modified = ReadTime(reader);
        // All three times are read even when the created flag is 0, so the layout is fixed. A flag
        // above 1 is refused.
        if (reader.Failed() || hasCreated > 1 || !UsableName(file.name))
            return false;
        file.hasCreated = hasCreated == 1;
        files.push_back(std::move(file));
    }
    return Complete(reader);
}

std::string EncodeDone(const Done& done) {
    FrameWriter writer(MessageType::Done);
    writer.U32(done.id);
    // The error goes out as 32 bits and is read back as int32_t. DecodeDone accepts only 0 to
    // 4095.
    writer.U32(static_cast<uint32_t>(done.error));
    return writer.Finish();
}

bool DecodeDone(std::string_view payload, Done& done) {
    FrameReader reader(payload);
    if (!Expect(reader, MessageType::Done))
        return false;
    done.id = reader.U32();
    done.error = static_cast<int32_t>(reader.U32());
    return Complete(reader) && done.error >= 0 && done.error < 4096;
}

std::string EncodeWatching(uint32_t id) {
    FrameWriter writer(MessageType::Watching);
    writer.U32(id);
    return writer.Finish();
}

bool DecodeWatching(std::string_view payload, uint32_t& id) {
    FrameReader reader(payload);
    if (!Expect(reader, MessageType::Watching))
        return false;
    id = reader.U32();
    return Complete(reader);
}

std::string EncodeChanges(uint32_t id, const std::vector<Change>& changes) {
    FrameWriter writer(MessageType::Changes);
    writer.U32(id);
    writer.U32(static_cast<uint32_t>(changes.size()));
    for (const Change& change : changes) {
        writer.U32(change.action);
        writer.Text(change.path);
    }
    return writer.Finish();
}

bool DecodeChanges(std::string_view payload, uint32_t& id, std::vector<Change>& changes) {
    FrameReader reader(payload);
    if (!Expect(reader, MessageType::Changes))
        return false;
    id = reader.U32();
    const uint32_t count = reader.U32();
    if (reader.Failed() || count > reader.Remaining() / MinChange)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        Change change;
        change.action = reader.U32();
        change.path = reader.Text();
        // The action must lie between ChangeAdded and ChangeStreamModified, and the path must pass
        // UsableChangePath, or the whole payload is refused.
        if (reader.Failed() || change.action < ChangeAdded ||
            change.action > ChangeStreamModified || !UsableChangePath(change.path))
            return false;
        changes.push_back(std::move(change));
    }
    return Complete(reader);
}

std::string EncodeLaunch() {
    return FrameWriter(MessageType::Launch).Finish();
}

bool DecodeLaunch(std::string_view payload) {
    FrameReader reader(payload);
    return Expect(reader, MessageType::Launch) && Complete(reader);
}

std::string EncodeLaunched(const Launched& launched) {
    FrameWriter writer(MessageType::Launched);
    writer.U32(launched.pid);
    writer.U32(static_cast<uint32_t>(launched.error));
    return writer.Finish();
}

bool DecodeLaunched(std::string_view payload, Launched& launched) {
    FrameReader reader(payload);
    if (!Expect(reader, MessageType::Launched))
        return false;
    launched.pid = reader.U32();
    launched.error = static_cast<int32_t>(reader.U32());
    // A process id fits a pid_t; a launch either started a helper or says why not.
    return Complete(reader) && launched.pid <= 0x7fffffffu && launched.error >= 0 &&
           launched.error < 4096 && (launched.pid != 0) == (launched.error == 0);
}

std::optional<MessageType> TypeOf(std::string_view payload) {
    if (payload.empty())
        return std::nullopt;
    // Only the first byte is read; it is not checked against the enumerators.
    return static_cast<MessageType>(static_cast<uint8_t>(payload[0]));
}

bool WriteFrame(int fd, const std::string& frame) {
    if (frame.empty())
        return false;
    size_t written = 0;
    while (written < frame.size()) {
        // MSG_NOSIGNAL makes a closed peer end the send with an error rather than a SIGPIPE. Short
        // sends loop until the whole frame is out.
        const ssize_t sent =
            ::send(fd, frame.data() + written, frame.size() - written, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        // A send of 0 bytes counts as failure, so the loop cannot spin without progress.
        if (sent <= 0)
            return false;
        written += static_cast<size_t>(sent);
    }
    return true;
}

bool WriteFrameWithDescriptor(int fd, const std::string& frame, int descriptor) {
    if (frame.empty())
        return false;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    // Only the frame's first byte travels with sendmsg, carrying the descriptor. The rest goes
    // through WriteFrame, and ReadFirstByte reads that single byte with recvmsg to pick the
    // descriptor up.
    iovec first{const_cast<char*>(frame.data()), 1};
    msghdr message{};
    message.msg_iov = &first;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    ssize_t sent = 0;
    while ((sent = ::sendmsg(fd, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    // The rest is sent only when exactly one byte went out with the descriptor.
    return sent == 1 && WriteFrame(fd, frame.substr(1));
}

namespace {

using Clock = std::chrono::steady_clock;

// Reads the first byte of a frame with recvmsg, keeping one descriptor that came with it.
ReadResult ReadFirstByte(int fd, char& byte, UniqueFd& descriptor) {
    // There is room for up to four descriptors in the control buffer; the loop below keeps the
    // first and closes the others.
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    iovec first{&byte, 1};
    msghdr message{};
    message.msg_iov = &first;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = 0;
    // MSG_CMSG_CLOEXEC marks each received descriptor close-on-exec, so processes the receiver
    // starts do not inherit it.
    while ((got = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int received = -1;
            std::memcpy(&received, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            // Only one descriptor is kept per frame; any further one is closed at once.
            if (descriptor.Valid())
                ::close(received);
            else
                descriptor.Reset(received);
        }
    }
    if (got < 0)
        return errno == ECONNRESET ? ReadResult::Closed : ReadResult::Failed;
    return got == 0 ? ReadResult::Closed : ReadResult::Frame;
}

// Reads exactly size bytes into buffer by deadline (none when unbounded). Closed only when
// nothing at all was read.
ReadResult ReadExactly(int fd, char* buffer, size_t size, bool bounded,
                       Clock::time_point deadline) {
    size_t done = 0;
    while (done < size) {
        if (bounded) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return ReadResult::TimedOut;
            pollfd ready{fd, POLLIN, 0};
            // duration_cast truncates, so left can be up to 1 ms short of the deadline. The extra
            // millisecond lets poll wait past it rather than wake just before.
            const int polled = ::poll(&ready, 1, static_cast<int>(left.count()) + 1);
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled < 0)
                return ReadResult::Failed;
            // A poll that timed out loops back, and the deadline check then returns TimedOut.
            if (polled == 0)
                continue; // the deadline check above decides
        }
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno == ECONNRESET ? (done == 0 ? ReadResult::Closed : ReadResult::Malformed)
                                       : ReadResult::Failed;
        if (got == 0)
            return done == 0 ? ReadResult::Closed : ReadResult::Malformed;
        done += static_cast<size_t>(got);
    }
    return ReadResult::Frame;
}

} // namespace

ReadResult ReadFrame(int fd, std::string& payload, int timeoutMilliseconds) {
    // A negative timeout means no limit. Otherwise one deadline covers the header and the body
    // together.
    const bool bounded = timeoutMilliseconds >= 0;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(bounded ? timeoutMilliseconds : 0);
    char header[4];
    const ReadResult headerRead = ReadExactly(fd, header, sizeof header, bounded, deadline);
    if (headerRead != ReadResult::Frame)
        return headerRead;
    uint32_t size = 0;
    for (int i = 3; i >= 0; --i)
        size = (size << 8) | static_cast<uint8_t>(header[i]);
    // Size 0 is refused because every payload holds at least its type byte. Size above MaxFrame is
    // refused before resize, so a forged length cannot cause a large allocation.
    if (size == 0 || size > MaxFrame)
        return ReadResult::Malformed;
    payload.resize(size);
    const ReadResult bodyRead = ReadExactly(fd, payload.data(), size, bounded, deadline);
    // Closed while reading the body means the peer left mid-frame, so it is reported as Malformed.
    return bodyRead == ReadResult::Closed ? ReadResult::Malformed : bodyRead;
}

ReadResult ReadFrameWithDescriptor(int fd, std::string& payload, UniqueFd& descriptor) {
    // The descriptor is cleared first. ReadFirstByte closes a new descriptor when one is already
    // held, so a stale one would crowd out this frame's.
    descriptor.Reset();
    char header[4];
    const ReadResult firstRead = ReadFirstByte(fd, header[0], descriptor);
    if (firstRead != ReadResult::Frame)
        return firstRead;
    // The rest of the header and the body are read without a time bound. Closed after the first
    // byte becomes Malformed.
    const ReadResult headerRead = ReadExactly(fd, header + 1, sizeof header - 1, false, {});
    if (headerRead != ReadResult::Frame)
        return headerRead == ReadResult::Closed ? ReadResult::Malformed : headerRead;
    uint32_t size = 0;
    for (int i = 3; i >= 0; --i)
        size = (size << 8) | static_cast<uint8_t>(header[i]);
    if (size == 0 || size > MaxFrame)
        return ReadResult::Malformed;
    payload.resize(size);
    const ReadResult bodyRead = ReadExactly(fd, payload.data(), size, false, {});
    return bodyRead == ReadResult::Closed ? ReadResult::Malformed : bodyRead;
}

} // namespace quarrow::helper
