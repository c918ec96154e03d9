// quarrow-smb-helper: the program's SMB calls, in a process of their own. libsmbclient is not
// safe across threads, so the program starts one helper per concurrent caller and talks to each
// over a socket pair on descriptor 3 (see platform/HelperProtocol.h). The helper answers one
// request at a time and keeps no state between them but the library's connections; it exits
// when the program closes the socket or sends anything malformed. A share watch keeps its
// helper until the watch ends. Deadlines and logins are the
// program's business: a helper that overstays is killed.
// Started with LauncherArgument, the program is a launcher instead: it makes the program's
// helpers as copies of itself, each a child of the program (see HelperProtocol.h).

#include "Launcher.h"
#include "SmbClient.h"
#include "platform/HelperProtocol.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace quarrow;
using namespace quarrow::helper;

constexpr int ProgramSocket = 3;

enum ExitCode { ExitDone = 0, ExitUsage = 2, ExitMalformed = 3, ExitLibrary = 4, ExitLost = 5 };

// Collects answer entries and sends them in frames of about BatchBytes.
template <typename Entry> class Batcher {
public:
    using Encoder = std::string (*)(uint32_t, const std::vector<Entry>&);
    Batcher(uint32_t id, Encoder encode) : id_(id), encode_(encode) {}

    void Add(Entry entry) {
        bytes_ += entry.name.size() + 64;
        entries_.push_back(std::move(entry));
        if (bytes_ >= BatchBytes)
            Flush();
    }
    void Flush() {
        if (!entries_.empty() && !WriteFrame(ProgramSocket, encode_(id_, entries_)))
            _exit(ExitLost); // the program is gone
        entries_.clear();
        bytes_ = 0;
    }

private:
    uint32_t id_;
    Encoder encode_;
    std::vector<Entry> entries_;
    size_t bytes_ = 0;
};

// Whether the program closed its end of the socket (or sent anything, which it never does
// during a watch).
bool ProgramGone() {
    pollfd socket{ProgramSocket, POLLIN, 0};
    return ::poll(&socket, 1, 0) != 0;
}

int Watch(SmbClient& client, const Request& request) {
    SmbClient::WatchCalls calls;
    calls.watching = [&] {
        if (!WriteFrame(ProgramSocket, EncodeWatching(request.id)))
            _exit(ExitLost);
    };
    calls.take = [&](std::vector<Change> changes) {
        // A batch the library hands over is far below a frame; cut it anyway, as Batcher does.
        std::vector<Change> batch;
        size_t bytes = 0;
        const auto flush = [&] {
            if (!batch.empty() && !WriteFrame(ProgramSocket, EncodeChanges(request.id, batch)))
                _exit(ExitLost);
            batch.clear();
            bytes = 0;
        };
        for (Change& change : changes) {
            // The program refuses a frame with a path it could not use; such a change (a name
            // no listing would give either) is left out here.
            if (change.path.size() > MaxText || !UsableChangePath(change.path))
                continue;
            bytes += change.path.size() + 16;
            batch.push_back(std::move(change));
            if (bytes >= BatchBytes)
                flush();
        }
        flush();
    };
    calls.ended = ProgramGone;
    return client.WatchShare(request.url, calls);
}

int Answer(SmbClient& client, const Request& request) {
    client.Prepare(request.login, request.timeoutMilliseconds, request.url);
    switch (request.kind) {
    case RequestKind::ListEntries: {
        Batcher<BrowseEntry> batch(request.id, EncodeEntries);
        const int error = client.ListEntries(
            request.url, [&](BrowseEntry entry) { batch.Add(std::move(entry)); });
        batch.Flush();
        return error;
    }
    case RequestKind::ReadFolder: {
        Batcher<DirectoryEntry> batch(request.id, EncodeFiles);
        const int error = client.ReadFolder(
            request.url, [&](DirectoryEntry entry) { batch.Add(std::move(entry)); });
        batch.Flush();
        return error;
    }
    case RequestKind::Stat: {
        DirectoryEntry details;
        const int error = client.Stat(request.url, details);
        if (error == 0 && !WriteFrame(ProgramSocket, EncodeFiles(request.id, {details})))
            _exit(ExitLost);
        return error;
    }
    case RequestKind::OpenFolder:
        return client.OpenFolder(request.url);
    case RequestKind::WatchShare:
        return Watch(client, request);
    }
    return EINVAL;
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::string payload;
    Configure configure;
    if (ReadFrame(ProgramSocket, payload, -1) != ReadResult::Frame ||
        !DecodeConfigure(payload, configure)) {
        std::fprintf(stderr, "quarrow-smb-helper: started without a valid configuration\n");
        return ExitUsage;
    }
    SmbClient client;
    if (!client.Open(configure)) {
        std::fprintf(stderr, "quarrow-smb-helper: libsmbclient could not set up a context\n");
        return ExitLibrary;
    }
    // A launcher's copies start with the context set up (it has read its configuration, and
    // holds no connection yet).
    if (argc > 1 && std::strcmp(argv[1], LauncherArgument) == 0)
        ServeLaunches(ProgramSocket);
    for (;;) {
        const ReadResult read = ReadFrame(ProgramSocket, payload, -1);
        if (read == ReadResult::Closed)
            break;
        Request request;
        if (read != ReadResult::Frame || !DecodeRequest(payload, request)) {
            std::fprintf(stderr, "quarrow-smb-helper: malformed request; ending\n");
            _exit(ExitMalformed);
        }
        int error = Answer(client, request);
        // The library says ECONNABORTED when the server drops the connection; to the program
        // that value means this helper itself broke down.
        if (error == ECONNABORTED)
            error = ECONNRESET;
        if (!WriteFrame(ProgramSocket, EncodeDone({request.id, error})))
            break;
    }
    // The library's connections end with the process; its tear-down can take as long as a
    // server lets it, which the program should not wait for.
    _exit(ExitDone);
}
