// The stream of frames an SMB helper writes to the program, read as the program reads it: frame
// by frame until the stream ends or breaks a bound, each payload decoded by its type. The
// stream comes from a file, which reads like a socket that has everything ready.
#include "FuzzInput.h"
#include "platform/HelperProtocol.h"
#include "platform/UniqueFd.h"

#include <sys/mman.h>
#include <unistd.h>

using namespace quarrow;
using namespace quarrow::helper;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UniqueFd stream(memfd_create("frames", MFD_CLOEXEC));
    FUZZ_CHECK(stream.Valid());
    FUZZ_CHECK(::write(stream.Get(), data, size) == static_cast<ssize_t>(size));
    FUZZ_CHECK(::lseek(stream.Get(), 0, SEEK_SET) == 0);

    size_t consumed = 0;
    for (;;) {
        std::string payload;
        const ReadResult result = ReadFrame(stream.Get(), payload, 1000);
        if (result != ReadResult::Frame) {
            // Only a stream that ends between frames ends cleanly.
            FUZZ_CHECK(result != ReadResult::Closed || consumed == size);
            FUZZ_CHECK(result == ReadResult::Closed || result == ReadResult::Malformed);
            break;
        }
        FUZZ_CHECK(!payload.empty() && payload.size() <= MaxFrame);
        consumed += 4 + payload.size();
        FUZZ_CHECK(consumed <= size);
        FUZZ_CHECK(fuzz::Bytes(data, size).substr(consumed - payload.size(), payload.size()) ==
                   payload);

        uint32_t id = 0;
        std::vector<BrowseEntry> entries;
        std::vector<DirectoryEntry> files;
        Done done;
        std::vector<Change> changes;
        switch (TypeOf(payload).value_or(MessageType::Done)) {
        case MessageType::Entries:
            (void)DecodeEntries(payload, id, entries);
            break;
        case MessageType::Files:
            (void)DecodeFiles(payload, id, files);
            break;
        case MessageType::Watching:
            (void)DecodeWatching(payload, id);
            break;
        case MessageType::Changes:
            (void)DecodeChanges(payload, id, changes);
            break;
        default:
            (void)DecodeDone(payload, done);
            break;
        }
    }
    return 0;
}
