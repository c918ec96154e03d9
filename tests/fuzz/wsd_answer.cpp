// A ProbeMatches or ResolveMatches datagram, which any computer on the network may send, read
// as the WS-Discovery client reads it, and each transport address it announces checked against
// the address the datagram came from.
//
// The XML library reads a UTF-16 document through 16-bit loads; given a buffer at an odd
// address it reads unaligned, which the undefined-behaviour sanitizer reports inside the
// library. The program's buffers come from the allocator, aligned; so does the text here.
#include "DiscoveryChecks.h"
#include "platform/MetadataHttp.h"
#include "platform/WsDiscoveryMessages.h"

using namespace quarrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string datagram(fuzz::Bytes(data, size)); // aligned, as the program's own
    const std::optional<DiscoveryAnswer> answer = ReadDiscoveryAnswer(datagram);
    if (!answer)
        return 0;
    FUZZ_CHECK(!answer->relatesTo.empty());
    for (const DiscoveryMatch& match : answer->matches) {
        FUZZ_CHECK(!match.endpointAddress.empty() && match.endpointAddress.size() <= 1024);
        FUZZ_CHECK(!fuzz::HasControlCharacters(match.endpointAddress));
        for (const std::string& xaddr : match.xaddrs) {
            FUZZ_CHECK(!xaddr.empty());
            (void)ParseHttpUrl(xaddr);
            for (const std::string sender : {"192.0.2.7", "fe80::1%lo", "::1", "127.0.0.1"}) {
                const std::optional<std::string> url = MetadataUrlAtSender(xaddr, sender);
                if (!url)
                    continue;
                // Only the sender itself is asked, at the address it sent from.
                FUZZ_CHECK(url->starts_with("http://"));
                FUZZ_CHECK(!fuzz::HasControlCharacters(*url));
                if (const std::optional<HttpTarget> target = ParseHttpUrl(*url)) {
                    const std::string_view host = target->host;
                    FUZZ_CHECK(host.starts_with(sender.find(':') == std::string::npos
                                                    ? sender
                                                    : "[" + sender.substr(0, sender.find('%'))));
                }
            }
        }
    }
    return 0;
}
