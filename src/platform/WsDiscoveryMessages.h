#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// The SOAP envelopes a WS-Discovery client sends, and what it reads from the answers. Answers
// come from any computer on the network: every reader returns nothing for text it cannot use.

// A fresh "urn:uuid:..." message identifier from the system's random source.
std::string NewMessageId();

// types: what the probe asks for; wsdd answers only a probe for "wsdp:Device" alone, Windows
// answers one for computers too.
std::string ProbeMessage(const std::string& messageId,
                         std::string_view types = "wsdp:Device pub:Computer");
std::string ResolveMessage(const std::string& messageId, const std::string& endpointAddress);
// The WS-Transfer Get that asks a device for its metadata.
std::string MetadataGetMessage(const std::string& messageId, const std::string& endpointAddress);

// One endpoint named in a ProbeMatch or ResolveMatch.
struct DiscoveryMatch {
    std::string endpointAddress;     // its EndpointReference Address, usually a urn:uuid
    std::vector<std::string> xaddrs; // its transport addresses as announced, unchecked
};

// What a ProbeMatches or ResolveMatches answer says, and which message it answers.
struct DiscoveryAnswer {
    std::string relatesTo;
    bool resolveMatches = false; // ResolveMatches rather than ProbeMatches
    std::vector<DiscoveryMatch> matches;
};
// Nothing for text that is not such an answer.
std::optional<DiscoveryAnswer> ReadDiscoveryAnswer(std::string_view datagram);

// The host and computer name a device announces in its metadata: its pub:Computer text.
struct ComputerIdentity {
    std::string name;
    std::string workgroup; // workgroup or domain; empty when not joined to either
};
std::optional<ComputerIdentity> ReadComputerIdentity(std::string_view metadata);

// The address an http:// transport address names, when it names exactly `senderAddress` (a
// numeric address, IPv6 possibly with a %zone), as the URL to ask: only a device's own
// address is asked, never one it points us at elsewhere.
std::optional<std::string> MetadataUrlAtSender(std::string_view xaddr,
                                               const std::string& senderAddress);

} // namespace quarrow
