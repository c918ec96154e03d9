#pragma once

#include "platform/DirectoryListing.h"
#include "platform/UniqueFd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::helper {

// The messages between the program and its SMB helper processes, over a stream socket pair.
// A frame is a 32-bit little-endian payload length, then the payload: one byte of message
// type and the message's fields. Every field is length-checked when read; a frame that breaks
// any bound is malformed, and the side that reads it ends the conversation (the helper exits;
// the program kills that helper and fails the call).
//
// The program sends Configure once, then one Request at a time; the helper answers each with
// any number of Entries or Files frames and one Done frame carrying the request's id.
//
// A WatchShare request is answered for as long as the watch lasts: the helper watches the
// share of the request's URL from its root down (the server's change notifications), sends one
// Watching frame once the watch is in place, then a Changes frame for each batch of changes the
// server reports, and ends with a Done frame only when the watch fails or stops (the server
// cannot notify, lost changes it could not hold, the connection broke). A watching helper
// takes no other request: it is the watch's alone, and the program ends the watch by closing
// the socket (the helper notices within WatchPollMilliseconds and exits) or killing it.
//
// A launcher is the helper program started with LauncherArgument. It takes Configure, then
// only Launch frames, each written with one end of a new socket pair attached
// (WriteFrameWithDescriptor). For each it copies itself into a new helper on that socket,
// configured as the launcher was, and answers with a Launched frame: the new helper's process
// id, or 0 and an errno value. The copy is a child of the program, not of the launcher, so the
// program waits for it, signals it and learns how it ended as with a helper it started itself.
// A copy of a running process comes without loading the library's hundred-odd shared
// libraries again, which is most of what starting a helper costs. The launcher holds no
// connection and no login; it exits when the program closes its socket.

inline constexpr uint32_t MaxFrame = 1u << 20;     // bytes of one payload
inline constexpr uint32_t MaxText = 256u << 10;    // bytes of one string field
inline constexpr uint32_t BatchBytes = 256u << 10; // a helper flushes a batch at about this size
// How often a watching helper looks whether the program closed the socket.
inline constexpr uint32_t WatchPollMilliseconds = 250;

enum class MessageType : uint8_t {
    Configure = 1,
    Request = 2,
    Launch = 3,   // to a launcher: start a helper on the attached socket
    Entries = 10, // browse entries: workgroups, servers, shares
    Files = 11,   // folder entries with their details
    Done = 12,
    Watching = 13, // the watch of a WatchShare request is in place
    Changes = 14,  // changes a watched share reported
    Launched = 15, // from a launcher: the helper a Launch started, or why none
};

enum class RequestKind : uint8_t {
    ListEntries = 1, // the entries of a workgroup, server or the whole network (readdir)
    ReadFolder = 2,  // the entries of a folder with sizes, times and attributes (readdirplus2)
    Stat = 3,        // the details of one path: one Files entry named after it
    OpenFolder = 4,  // whether a folder or share can be opened; nothing but Done
    WatchShare = 5,  // the changes of a share, recursively, until the watch ends (see above)
};

// The argument that makes the helper program a launcher.
inline constexpr const char* LauncherArgument = "--launcher";

struct Configure {
    uint16_t port = 445;
    std::string configFile; // an smb.conf for the library; empty for the library's default
};

struct Login {
    std::string user;
    std::string domain;
    std::string password;
};

struct Request {
    uint32_t id = 0;
    RequestKind kind = RequestKind::ListEntries;
    uint32_t timeoutMilliseconds = 0; // the library's own bound on each round trip; 0: default
    std::string url;                  // "smb://..."
    std::optional<Login> login;       // none: as a guest
};

// What a browse entry is; the values are libsmbclient's entry types.
enum BrowseType : uint32_t {
    BrowseWorkgroup = 1,
    BrowseServer = 2,
    BrowseFileShare = 3,
    BrowsePrinterShare = 4,
    BrowseCommsShare = 5,
    BrowseIpcShare = 6,
};

// One browse entry as the library lists it.
struct BrowseEntry {
    std::string name;
    uint32_t type = 0; // BrowseType; other library entry types pass through unchanged
    std::string comment;
};

// What happened to a changed entry; the values are SMB's FILE_ACTION_* codes.
enum ChangeAction : uint32_t {
    ChangeAdded = 1,
    ChangeRemoved = 2,
    ChangeModified = 3,
    ChangeRenamedFrom = 4,
    ChangeRenamedTo = 5,
    ChangeStreamAdded = 6,
    ChangeStreamRemoved = 7,
    ChangeStreamModified = 8,
};

// One change of a watched share: the entry's path below the share's root, its names joined by
// '/' (never empty, no empty name, no "." or ".."), and what happened to it.
struct Change {
    uint32_t action = ChangeModified; // ChangeAction
    std::string path;
};

// Whether path is one a Changes frame may carry.
bool UsableChangePath(std::string_view path);

struct Done {
    uint32_t id = 0;
    int32_t error = 0; // errno value; 0 when the request succeeded
};

struct Launched {
    uint32_t pid = 0;  // the new helper; 0 when none was started
    int32_t error = 0; // errno value when none was started
};

// Builds one frame. Strings longer than MaxText are cut to it (names never come close).
class FrameWriter {
public:
    explicit FrameWriter(MessageType type);
    void U8(uint8_t value);
    void U32(uint32_t value);
    void U64(uint64_t value);
    void Text(std::string_view text);
    // The frame with its length in front; empty when the payload outgrew MaxFrame.
    [[nodiscard]] std::string Finish() const;
    [[nodiscard]] size_t PayloadSize() const { return payload_.size(); }

private:
    std::string payload_;
};

// Reads the fields of one payload in order; every read past the end or beyond a bound sets
// Failed and yields zero values from then on.
class FrameReader {
public:
    explicit FrameReader(std::string_view payload) : rest_(payload) {}
    uint8_t U8();
    uint32_t U32();
    uint64_t U64();
    std::string Text();
    [[nodiscard]] bool Failed() const { return failed_; }
    [[nodiscard]] bool AtEnd() const { return rest_.empty(); }
    [[nodiscard]] size_t Remaining() const { return rest_.size(); }
    void Fail() { failed_ = true; }

private:
    bool Take(size_t count, std::string_view& bytes);
    std::string_view rest_;
    bool failed_ = false;
};

std::string EncodeConfigure(const Configure& configure);
std::string EncodeRequest(const Request& request);
// Entries and Files frames carry the request id, a count and the entries.
std::string EncodeEntries(uint32_t id, const std::vector<BrowseEntry>& entries);
std::string EncodeFiles(uint32_t id, const std::vector<DirectoryEntry>& files);
std::string EncodeDone(const Done& done);
// Watching carries the request id; Changes the request id, a count and the changes.
std::string EncodeWatching(uint32_t id);
std::string EncodeChanges(uint32_t id, const std::vector<Change>& changes);
std::string EncodeLaunch();
std::string EncodeLaunched(const Launched& launched);

// Each decoder takes a whole payload (type byte included) and is false when it is malformed:
// the wrong type, a field out of bounds, or bytes left over.
bool DecodeConfigure(std::string_view payload, Configure& configure);
bool DecodeRequest(std::string_view payload, Request& request);
bool DecodeEntries(std::string_view payload, uint32_t& id, std::vector<BrowseEntry>& entries);
bool DecodeFiles(std::string_view payload, uint32_t& id, std::vector<DirectoryEntry>& files);
bool DecodeDone(std::string_view payload, Done& done);
bool DecodeWatching(std::string_view payload, uint32_t& id);
bool DecodeChanges(std::string_view payload, uint32_t& id, std::vector<Change>& changes);
bool DecodeLaunch(std::string_view payload);
bool DecodeLaunched(std::string_view payload, Launched& launched);

// The type of a payload; nullopt when it is empty.
std::optional<MessageType> TypeOf(std::string_view payload);

// Writes a whole frame to a stream socket without raising SIGPIPE; false when the peer is gone.
bool WriteFrame(int fd, const std::string& frame);

// WriteFrame with descriptor passed along (SCM_RIGHTS) with the frame's first byte.
bool WriteFrameWithDescriptor(int fd, const std::string& frame, int descriptor);

enum class ReadResult { Frame, Closed, Malformed, TimedOut, Failed };
// Reads one frame's payload. timeoutMilliseconds < 0 waits without bound; otherwise the whole
// frame must arrive within it. A length over MaxFrame or zero is Malformed; the peer closing
// before a frame starts is Closed, and part-way is Malformed.
ReadResult ReadFrame(int fd, std::string& payload, int timeoutMilliseconds);
// ReadFrame without a bound on time, keeping the descriptor that came with the frame's first
// bytes (invalid when none did; any further ones are closed).
ReadResult ReadFrameWithDescriptor(int fd, std::string& payload, UniqueFd& descriptor);

} // namespace quarrow::helper
