// Opening the SMB client library on demand: the system's library with every function the
// network layer calls, and clear errors for a missing library or one without those functions.
#include "platform/SmbLibrary.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

TEST(SmbLibrary, OpensTheSystemLibraryWithEveryFunctionTheNetworkCalls) {
    std::string error;
    const std::unique_ptr<SmbLibrary> library = SmbLibrary::Open(SmbLibrary::FileName, error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(error, "");
    EXPECT_NE(library->newContext, nullptr);
    EXPECT_NE(library->getFunctionReaddirPlus2, nullptr);
    EXPECT_NE(library->getFunctionClosedir, nullptr);
}

TEST(SmbLibrary, AMissingOrForeignLibraryIsAClearError) {
    std::string error;
    EXPECT_EQ(SmbLibrary::Open("libquarrow-no-such-library.so.0", error), nullptr);
    EXPECT_NE(error.find("could not be loaded"), std::string::npos) << error;
    EXPECT_NE(error.find("libquarrow-no-such-library.so.0"), std::string::npos) << error;

    EXPECT_EQ(SmbLibrary::Open("libm.so.6", error), nullptr);
    EXPECT_EQ(error, "the SMB client library has no smbc_new_context");
}

} // namespace
} // namespace quarrow
