// A stand-in for quarrow-smb-helper that speaks its protocol and plays a hostile server, chosen
// by the share the program asks for:
//   //HOST/endless/...  every folder holds one more folder, "d", for ever;
//   //HOST/wide/        one folder of 2,000,000 files;
//   //HOST/slow/...     folders named with an escape sequence, four levels deep, each answer
//                       a quarter of a second late, so that a run shows its progress.
// Anything else is answered with ENOENT. A watch of a share (WatchShare) plays:
//   //HOST/hostile/     a watch that comes, then a change whose path climbs out of the share;
//   //HOST/early/       a change before the watch is said to be in place;
//   //HOST/twice/       a watch said to be in place twice;
//   anything else       a server that cannot notify (EOPNOTSUPP).
// Started as a launcher, it makes its copies as the real helper does.
#include "platform/HelperProtocol.h"
#include "smbhelper/Launcher.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

using namespace quarrow;
using namespace quarrow::helper;

constexpr int ProgramSocket = 3;
const std::string HostileName = "\x1b]0;PWNED\x07\x1b[7mREV";

DirectoryEntry Folder(std::string name) {
    DirectoryEntry entry;
    entry.name = std::move(name);
    entry.attributes = AttrDirectory;
    return entry;
}

bool Send(const std::string& frame) {
    return WriteFrame(ProgramSocket, frame);
}

// The path below the host of an "smb://host/share/dir/" address, as its components.
std::vector<std::string> Components(const std::string& url) {
    std::vector<std::string> parts;
    size_t at = url.find("//");
    at = at == std::string::npos ? 0 : url.find('/', at + 2);
    while (at != std::string::npos && at + 1 < url.size()) {
        const size_t next = url.find('/', at + 1);
        parts.push_back(url.substr(at + 1, next == std::string::npos ? next : next - at - 1));
        at = next;
    }
    return parts;
}

int ReadFolder(const Request& request) {
    const std::vector<std::string> parts = Components(request.url);
    const std::string share = parts.empty() ? std::string() : parts.front();
    if (share == "endless")
        return Send(EncodeFiles(request.id, {Folder("d")})) ? 0 : EPIPE;
    if (share == "slow") {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (parts.size() < 5 && !Send(EncodeFiles(request.id, {Folder(HostileName)})))
            return EPIPE;
        return 0;
    }
    if (share == "wide") {
        constexpr size_t Files = 2000000;
        constexpr size_t Batch = 8000;
        std::vector<DirectoryEntry> batch;
        for (size_t i = 0; i < Files; ++i) {
            batch.push_back(DirectoryEntry{.name = "file-" + std::to_string(i), .size = i});
            if (batch.size() == Batch || i + 1 == Files) {
                if (!Send(EncodeFiles(request.id, batch)))
                    return EPIPE; // the program stopped listening
                batch.clear();
            }
        }
        return 0;
    }
    return ENOENT;
}

// Answers a WatchShare request; returns only when the watch ends (an errno value).
int Watch(const Request& request) {
    const std::vector<std::string> parts = Components(request.url);
    const std::string share = parts.empty() ? std::string() : parts.front();
    const std::string watching = EncodeWatching(request.id);
    const std::string fine = EncodeChanges(request.id, {{ChangeAdded, "fine.txt"}});
    const std::string escaping =
        EncodeChanges(request.id, {{ChangeAdded, "fine.txt"}, {ChangeAdded, "../../etc"}});
    std::vector<std::string> frames;
    if (share == "hostile")
        frames = {watching, escaping};
    else if (share == "early")
        frames = {fine, watching};
    else if (share == "twice")
        frames = {watching, fine, watching};
    else
        return EOPNOTSUPP;
    for (const std::string& frame : frames)
        if (!Send(frame))
            return EPIPE;
    // Ends: the program kills a helper that sent a malformed frame.
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::string payload;
    Configure configure;
    if (ReadFrame(ProgramSocket, payload, -1) != ReadResult::Frame ||
        !DecodeConfigure(payload, configure))
        return 2;
    if (argc > 1 && std::strcmp(argv[1], LauncherArgument) == 0)
        ServeLaunches(ProgramSocket); // returns in each stand-in it makes
    for (;;) {
        Request request;
        if (ReadFrame(ProgramSocket, payload, -1) != ReadResult::Frame ||
            !DecodeRequest(payload, request))
            return 0;
        int error = 0;
        if (request.kind == RequestKind::ReadFolder)
            error = ReadFolder(request);
        else if (request.kind == RequestKind::Stat)
            error = ENOENT;
        else if (request.kind == RequestKind::WatchShare)
            error = Watch(request);
        if (error == EPIPE || !Send(EncodeDone({request.id, error})))
            return 0;
    }
}
