// The metadata a device sends back for WS-Transfer Get, read for the computer's name and
// workgroup. See wsd_answer.cpp for why the text is copied before it is parsed.
#include "DiscoveryChecks.h"
#include "platform/WsDiscoveryMessages.h"

using namespace quarrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string metadata(fuzz::Bytes(data, size));
    const std::optional<ComputerIdentity> identity = ReadComputerIdentity(metadata);
    if (!identity)
        return 0;
    FUZZ_CHECK(fuzz::UsableServerName(identity->name));
    FUZZ_CHECK(!fuzz::HasControlCharacters(identity->workgroup));
    return 0;
}
