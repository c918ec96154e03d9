// The name and workgroup a device's WS-Discovery metadata announces, which any computer on the
// network may fill with anything.
#include "platform/WsDiscoveryMessages.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

std::string Metadata(const std::string& computer) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope"
           " xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:pub=\"http://schemas.microsoft.com/windows/pub/2005/07\"><soap:Body>"
           "<pub:Computer>" +
           computer + "</pub:Computer></soap:Body></soap:Envelope>";
}

TEST(ComputerIdentity, TakesOnlyNamesThatCanBeOneLevelOfAPath) {
    const struct {
        std::string computer;
        std::optional<std::string> name; // none: refused
        std::string workgroup;
    } cases[] = {
        {" NAS /Workgroup: HOME ", "NAS", "HOME"},
        {"files/Domain:CORP", "files", "CORP"},
        {"laptop", "laptop", ""},
        {std::string(255, 'a'), std::string(255, 'a'), ""},
        {std::string(256, 'a'), std::nullopt, ""},
        {"", std::nullopt, ""},
        {"/Workgroup:W", std::nullopt, ""},
        {"x&#27;]0;t/Workgroup:W", std::nullopt, ""},
        {"ok/Workgroup:&#7;", std::nullopt, ""},
        // Found by the fuzz target: a server named ".." or "." reads as a step in its path.
        {"..", std::nullopt, ""},
        {"./Workgroup:W", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.computer);
        const std::optional<ComputerIdentity> identity = ReadComputerIdentity(Metadata(c.computer));
        ASSERT_EQ(identity.has_value(), c.name.has_value());
        if (identity) {
            EXPECT_EQ(identity->name, *c.name);
            EXPECT_EQ(identity->workgroup, c.workgroup);
        }
    }
}

} // namespace
} // namespace quarrow
