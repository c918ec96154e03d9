// The user's user-dirs.dirs, a shell-like file any program may write, read for the documents
// folder: what comes out is a path, never a relative name or the home folder itself.
#include "FuzzInput.h"
#include "platform/LocalSystem.h"

using namespace quarrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::Bytes(data, size));
    const std::string home = "/home/fuzz";
    if (const std::optional<std::string> documents = ParseDocumentsDir(text, home)) {
        FUZZ_CHECK(documents->starts_with('/'));
        FUZZ_CHECK(*documents != home && *documents != home + "/");
        FUZZ_CHECK(documents->find('\n') == std::string::npos);
    }
    return 0;
}
