// The payloads the program and its SMB helper send each other: every decoder takes any bytes,
// and a payload it accepts encodes back to the very same bytes (nothing read is dropped or
// invented, so both sides agree on what was said).
#include "FuzzInput.h"
#include "platform/HelperProtocol.h"

using namespace quarrow;
using namespace quarrow::helper;

namespace {

// The payload of a frame the writer made, without its length.
std::string PayloadOf(const std::string& frame) {
    FUZZ_CHECK(frame.size() >= 4);
    return frame.substr(4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string payload(fuzz::Bytes(data, size));

    Configure configure;
    if (DecodeConfigure(payload, configure))
        FUZZ_CHECK(PayloadOf(EncodeConfigure(configure)) == payload);

    Request request;
    if (DecodeRequest(payload, request)) {
        FUZZ_CHECK(request.url.starts_with("smb://"));
        FUZZ_CHECK(PayloadOf(EncodeRequest(request)) == payload);
    }

    uint32_t id = 0;
    std::vector<BrowseEntry> entries;
    if (DecodeEntries(payload, id, entries)) {
        for (const BrowseEntry& entry : entries)
            FUZZ_CHECK(!entry.name.empty() && entry.name.find('/') == std::string::npos);
        FUZZ_CHECK(PayloadOf(EncodeEntries(id, entries)) == payload);
    }

    std::vector<DirectoryEntry> files;
    if (DecodeFiles(payload, id, files)) {
        for (const DirectoryEntry& file : files)
            FUZZ_CHECK(file.name != "." && file.name != ".." &&
                       file.name.find('/') == std::string::npos);
        FUZZ_CHECK(PayloadOf(EncodeFiles(id, files)) == payload);
    }

    Done done;
    if (DecodeDone(payload, done))
        FUZZ_CHECK(PayloadOf(EncodeDone(done)) == payload);

    if (DecodeWatching(payload, id))
        FUZZ_CHECK(PayloadOf(EncodeWatching(id)) == payload);

    std::vector<Change> changes;
    if (DecodeChanges(payload, id, changes)) {
        for (const Change& change : changes)
            FUZZ_CHECK(!change.path.empty() && !change.path.starts_with('/') &&
                       !change.path.ends_with('/') && change.path.find("//") == std::string::npos &&
                       change.path != ".." && !change.path.starts_with("../") &&
                       change.path.find("/../") == std::string::npos &&
                       !change.path.ends_with("/.."));
        FUZZ_CHECK(PayloadOf(EncodeChanges(id, changes)) == payload);
    }

    const std::optional<MessageType> type = TypeOf(payload);
    FUZZ_CHECK(type.has_value() == !payload.empty());
    return 0;
}
