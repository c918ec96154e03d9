// An authentication file in smbclient's format, which the user names with -A and which may hold
// anything, read through the program's own reader from a file in memory.
#include "FuzzInput.h"
#include "platform/Credentials.h"
#include "platform/UniqueFd.h"

#include <sys/mman.h>
#include <unistd.h>

using namespace quarrow;

namespace {

// A value as read: one line, without the blanks around it.
bool Clean(const std::string& value) {
    if (value.find('\n') != std::string::npos)
        return false;
    return value.empty() ||
           (std::string_view(" \t\r").find(value.front()) == std::string_view::npos &&
            std::string_view(" \t\r").find(value.back()) == std::string_view::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UniqueFd file(memfd_create("authentication", MFD_CLOEXEC));
    FUZZ_CHECK(file.Valid());
    FUZZ_CHECK(::write(file.Get(), data, size) == static_cast<ssize_t>(size));
    const std::string path = "/proc/self/fd/" + std::to_string(file.Get());

    Credentials credentials;
    std::string reason;
    if (ReadAuthenticationFile(path, credentials, reason)) {
        FUZZ_CHECK(!credentials.user.empty());
        FUZZ_CHECK(Clean(credentials.user) && Clean(credentials.domain) &&
                   Clean(credentials.password));
    } else {
        FUZZ_CHECK(!reason.empty());
    }
    return 0;
}
