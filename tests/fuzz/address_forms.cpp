// A typed address in each of its forms, and a login written into it: the network path comes out
// in the one form the program works with, and once the login is taken out no login (and so no
// password) is left in the address.
#include "FuzzInput.h"
#include "resources/AddressForms.h"

#include <cstdlib>

using namespace quarrow;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("HOME", "/home/fuzz", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string typed(fuzz::Bytes(data, size));

    if (const std::optional<std::string> path = NetworkPathOf(typed)) {
        FUZZ_CHECK(path->starts_with("//"));
        FUZZ_CHECK(NetworkPathOf(*path) == path); // already in its one form
        if (typed.starts_with("\\\\"))
            FUZZ_CHECK(path->find('\\') == std::string::npos);
    }
    if (const std::optional<std::string> home = HomePathOf(typed))
        FUZZ_CHECK(home->starts_with("/home/fuzz") &&
                   home->substr(std::string_view("/home/fuzz").size()) == typed.substr(1));

    std::string address = typed;
    const std::optional<AddressLogin> login = TakeAddressLogin(address);
    if (!login) {
        FUZZ_CHECK(address == typed); // left as it was
        return 0;
    }
    FUZZ_CHECK(address.starts_with("//" + login->server));
    FUZZ_CHECK(login->server.find_first_of("@/") == std::string::npos);
    FUZZ_CHECK(login->hasPassword || login->password.empty());
    // Nothing is left to take: the login is out of the address for good.
    std::string again = address;
    FUZZ_CHECK(!TakeAddressLogin(again) && again == address);
    return 0;
}
