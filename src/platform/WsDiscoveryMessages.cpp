/*
 * Builds the SOAP messages a WS-Discovery client sends as text and reads the answers back with
 * pugixml. Probe, Resolve and metadata Get all pass through Envelope, which puts one shared
 * namespace header around a To, an Action, a MessageID and a body. The readers match elements by
 * local name, trim whitespace, cap lengths and refuse control characters, and return nullopt for
 * text they cannot use. MetadataUrlAtSender links the two halves: it turns an announced XAddr into
 * a URL only when that URL names the address the answer came from.
 */
#include "platform/WsDiscoveryMessages.h"

#include "platform/MetadataHttp.h"
#include "resources/TextCompare.h"

#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>
#include <random>

namespace quarrow {
namespace {

// Declares every prefix the messages here use (soap, wsa, wsd, wsdp, pub), so the default probe
// types "wsdp:Device pub:Computer" resolve against these declarations.
constexpr const char* kEnvelopeOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
    " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
    " xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
    " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\""
    " xmlns:pub=\"http://schemas.microsoft.com/windows/pub/2005/07\">";

// Replaces the five XML special characters with entities so that caller text cannot open or close
// an element; every other byte, including non-ASCII, is copied unchanged.
std::string EscapeXml(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Only to and messageId are escaped; action, extraHeaders and body go in as given because callers
// pass ready-made XML fragments there. The header order is To, Action, MessageID, then any extra
// headers.
std::string Envelope(const std::string& to, const std::string& action, const std::string& messageId,
                     const std::string& extraHeaders, const std::string& body) {
    return std::string(kEnvelopeOpen) + "<soap:Header><wsa:To>" + EscapeXml(to) +
           "</wsa:To><wsa:Action>" + action + "</wsa:Action><wsa:MessageID>" +
           EscapeXml(messageId) + "</wsa:MessageID>" + extraHeaders + "</soap:Header><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

constexpr const char* kDiscoveryTo = "urn:schemas-xmlsoap-org:ws:2005:04:discovery";
// Action names are this prefix plus the operation, for example ".../discovery/Probe".
constexpr const char* kDiscoveryActions = "http://schemas.xmlsoap.org/ws/2005/04/discovery/";

// Answers may use any prefix for a namespace, or none: elements are matched by local name.
std::string_view LocalName(const char* name) {
    // "wsd:Probe" gives "Probe"; rfind takes the last colon.
    std::string_view view(name);
    auto colon = view.rfind(':');
    return colon == std::string_view::npos ? view : view.substr(colon + 1);
}

// Returns a null node when nothing matches; a null pugixml node has no children and empty text, so
// chains such as Child(Child(x, "Header"), "RelatesTo") need no check between steps.
pugi::xml_node Child(pugi::xml_node parent, std::string_view localName) {
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && LocalName(child.name()) == localName)
            return child;
    return {};
}

// "  abc \n" gives "abc"; empty or all-whitespace text gives an empty view.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t position = 0;
    while (position < text.size()) {
        auto start = text.find_first_not_of(" \t\r\n", position);
        if (start == std::string_view::npos)
            break;
        auto end = text.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        words.emplace_back(text.substr(start, end - start));
        position = end;
    }
    return words;
}

bool LoadDocument(pugi::xml_document& document, std::string_view text) {
    // The explicit size means the text needs no terminating zero and parsing stops at the end of
    // the view.
    return document.load_buffer(text.data(), text.size(), pugi::parse_default);
}

// Bytes below 0x20 and DEL count; bytes of 0x80 and above pass because they are read as unsigned
// char.
bool HasControlCharacters(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// A numeric address without its zone, and the zone ("" when none).
std::pair<std::string, std::string> SplitZone(std::string_view address) {
    // "fe80::1%25eth0" and "fe80::1%eth0" both give {"fe80::1", "eth0"}.
    auto percent = address.find('%');
    if (percent == std::string_view::npos)
        return {std::string(address), {}};
    std::string_view zone = address.substr(percent + 1);
    if (zone.starts_with("25")) // the zone as a URL writes it
        zone.remove_prefix(2);
    return {std::string(address.substr(0, percent)), std::string(zone)};
}

// Compares the parsed bytes, so "fe80::1" and "fe80:0:0::1" match; a host name, or text that is
// not an address of the given family, never matches. Zones take no part.
bool SameNumericAddress(const std::string& a, const std::string& b, bool ipv6) {
    std::array<unsigned char, 16> first{};
    std::array<unsigned char, 16> second{};
    int family = ipv6 ? AF_INET6 : AF_INET;
    return inet_pton(family, a.c_str(), first.data()) == 1 &&
           inet_pton(family, b.c_str(), second.data()) == 1 && first == second;
}

bool ValidPort(std::string_view port) {
    // At most five digits keeps value from overflowing; "00080" passes as 80, while "0" and
    // "65536" fail.
    if (port.empty() || port.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value >= 1 && value <= 65535;
}

} // namespace

std::string NewMessageId() {
    std::random_device source;
    std::array<std::uint8_t, 16> bytes{};
    // Each draw from the random source fills four of the sixteen bytes.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        auto word = source();
        std::memcpy(bytes.data() + i, &word, 4);
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40); // version 4: random
    // The top two bits of byte 8 become binary 10, the UUID variant marker.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = "urn:uuid:";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 hex grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        id += kHex[bytes[i] >> 4];
        id += kHex[bytes[i] & 0x0f];
    }
    return id;
}

std::string ProbeMessage(const std::string& messageId, std::string_view types) {
    return Envelope(kDiscoveryTo, std::string(kDiscoveryActions) + "Probe", messageId, "",
                    "<wsd:Probe><wsd:Types>" + EscapeXml(std::string(types)) +
                        "</wsd:Types></wsd:Probe>");
}

std::string ResolveMessage(const std::string& messageId, const std::string& endpointAddress) {
    return Envelope(kDiscoveryTo, std::string(kDiscoveryActions) + "Resolve", messageId, "",
                    "<wsd:Resolve><wsa:EndpointReference><wsa:Address>" +
                        EscapeXml(endpointAddress) +
                        "</wsa:Address></wsa:EndpointReference></wsd:Resolve>");
}

std::string MetadataGetMessage(const std::string& messageId, const std::string& endpointAddress) {
    // Addressed to the device's own endpoint address rather than the discovery URN; the anonymous
    // ReplyTo asks for the reply on the same connection. The body is empty.
    return Envelope(endpointAddress, "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get",
                    messageId,
                    "<wsa:ReplyTo><wsa:Address>"
                    "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
                    "</wsa:Address></wsa:ReplyTo>",
                    "");
}

// Needs a non-empty RelatesTo and a ProbeMatches or ResolveMatches body. An answer whose matches
// are all skipped is still returned, with an empty list.
std::optional<DiscoveryAnswer> ReadDiscoveryAnswer(std::string_view datagram) {
    pugi::xml_document document;
    if (!LoadDocument(document, datagram))
        return std::nullopt;
    // Passing the document itself means Envelope must be the root element.
    pugi::xml_node envelope = Child(document, "Envelope");
    DiscoveryAnswer answer;
    answer.relatesTo = Trimmed(Child(Child(envelope, "Header"), "RelatesTo").text().as_string());
    if (answer.relatesTo.empty())
        return std::nullopt;
    pugi::xml_node body = Child(envelope, "Body");
    pugi::xml_node list = Child(body, "ProbeMatches");
    // ProbeMatches is tried first; resolveMatches is set only when the fallback is used, and it
    // stays set even when no list is found.
    if (!list) {
        list = Child(body, "ResolveMatches");
        answer.resolveMatches = true;
    }
    if (!list)
        return std::nullopt;
    // Only children of the matching kind count, so a ProbeMatch inside ResolveMatches is ignored.
    std::string_view matchName = answer.resolveMatches ? "ResolveMatch" : "ProbeMatch";
    for (pugi::xml_node match : list.children()) {
        if (match.type() != pugi::node_element || LocalName(match.name()) != matchName)
            continue;
        std::string_view address =
            Trimmed(Child(Child(match, "EndpointReference"), "Address").text().as_string());
        if (address.empty() || address.size() > 1024 || HasControlCharacters(address))
            continue;
        // XAddrs are kept as announced; MetadataUrlAtSender checks each one before it is used.
        answer.matches.push_back(
            {std::string(address), Words(Child(match, "XAddrs").text().as_string())});
    }
    return answer;
}

// "HOST/Workgroup:OFFICE" gives name "HOST" and workgroup "OFFICE"; "HOST/Domain:corp" gives
// workgroup "corp". Any other suffix leaves the workgroup empty, and a missing Computer element
// yields empty text and so nullopt.
std::optional<ComputerIdentity> ReadComputerIdentity(std::string_view metadata) {
    pugi::xml_document document;
    if (!LoadDocument(document, metadata))
        return std::nullopt;
    // The Computer element sits deep in the metadata sections; where exactly varies by sender.
    pugi::xml_node computer = document.find_node([](pugi::xml_node node) {
        return node.type() == pugi::node_element && LocalName(node.name()) == "Computer";
    });
    std::string_view text = Trimmed(computer.text().as_string());
    auto slash = text.find('/');
    // Without a slash, substr(0, npos) takes the whole text as the name.
    std::string_view name = Trimmed(text.substr(0, slash));
    // The name becomes one level of a path ("//NAME/share"): "." and ".." would be read as steps.
    if (name.empty() || name == "." || name == ".." || name.size() > 255 ||
        HasControlCharacters(text))
        return std::nullopt;
    ComputerIdentity identity{std::string(name), {}};
    if (slash == std::string_view::npos)
        return identity;
    std::string_view membership = text.substr(slash + 1);
    for (std::string_view kind : {"Workgroup:", "Domain:"})
        if (membership.starts_with(kind))
            identity.workgroup = std::string(Trimmed(membership.substr(kind.size())));
    return identity;
}

std::optional<std::string> MetadataUrlAtSender(std::string_view xaddr,
                                               const std::string& senderAddress) {
    constexpr std::string_view kScheme = "http://";
    if (xaddr.size() <= kScheme.size() || xaddr.size() > 2048 || HasControlCharacters(xaddr))
        return std::nullopt;
    if (!StartsWithNoCase(xaddr, kScheme))
        return std::nullopt;
    std::string_view rest = xaddr.substr(kScheme.size());
    auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string path(authorityEnd == std::string_view::npos ? "/" : rest.substr(authorityEnd));
    if (path.front() != '/')
        path.insert(0, "/");

    const std::optional<HttpAuthority> parts = SplitHttpAuthority(authority);
    // A port, when one is present, must be 1 to 65535 in digits.
    if (!parts || (parts->port && !ValidPort(*parts->port)))
        return std::nullopt;
    const bool ipv6 = parts->ipv6;
    const std::string_view host = parts->host;
    const std::string_view port = parts->port.value_or(std::string_view{});
    auto [hostAddress, hostZone] = SplitZone(host);
    auto [sender, senderZone] = SplitZone(senderAddress);
    if (!SameNumericAddress(hostAddress, sender, ipv6))
        return std::nullopt;

    // The sender's own form of the address: its zone says which link a link-local one is on.
    std::string url = "http://";
    // The zone is written as "%25" because a bare '%' in a URL starts an escape.
    url += ipv6 ? "[" + sender + (senderZone.empty() ? "" : "%25" + senderZone) + "]" : sender;
    if (!port.empty())
        url += ":" + std::string(port);
    return url + path;
}

} // namespace quarrow
