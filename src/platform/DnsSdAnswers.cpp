/*
 * Keeps what a DNS-SD browse found in a vector of entries matched by a lower-cased key. Announce
 * adds a name once. Resolve adds a textual address to that name's IPv4 or IPv6 list and returns
 * the merged server. Servers gives every entry with its IPv4 addresses before its IPv6 ones. Each
 * lookup walks the whole vector.
 */
#include "platform/DnsSdAnswers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>

namespace quarrow {
namespace {

// Each byte goes through unsigned char, so std::tolower is never handed a negative value.
std::string FoldCase(std::string_view name) {
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

bool UsableServerName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes 0x00 to 0x1f and DEL are refused as well as the separator; bytes above
        // 0x7f pass, so names in UTF-8 are kept.
        return byte < 0x20 || byte == 0x7f || c == '/';
    });
}

void AddUnique(std::vector<std::string>& list, std::string value) {
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(std::move(value));
}

} // namespace

DnsSdAnswers::Found* DnsSdAnswers::FindByName(std::string_view name) {
    const std::string key = FoldCase(name);
    const auto found = std::find_if(found_.begin(), found_.end(),
                                    [&](const Found& entry) { return entry.key == key; });
    return found == found_.end() ? nullptr : &*found;
}

DiscoveredServer DnsSdAnswers::ServerOf(const Found& entry) {
    DiscoveredServer server = entry.server;
    server.addresses = entry.ipv4;
    server.addresses.insert(server.addresses.end(), entry.ipv6.begin(), entry.ipv6.end());
    return server;
}

bool DnsSdAnswers::Announce(std::string_view name) {
    if (!UsableServerName(name))
        return false;
    // A name already listed under any mix of case is reported as listed without a second entry:
    // "NAS" after "nas" returns true and adds nothing.
    if (FindByName(name) != nullptr)
        return true;
    // The bound applies only to new names, so a known name still returns true once the list is
    // full.
    if (found_.size() >= maxServers_)
        return false;
    Found entry;
    entry.server.name = name;
    entry.server.source = "DNS-SD";
    entry.key = FoldCase(name);
    found_.push_back(std::move(entry));
    return true;
}

std::optional<DiscoveredServer> DnsSdAnswers::Resolve(std::string_view name,
                                                      const AvahiAddress& address) {
    Found* entry = FindByName(name);
    if (entry == nullptr ||
        (address.proto != AVAHI_PROTO_INET && address.proto != AVAHI_PROTO_INET6))
        return std::nullopt;
    // The text avahi's own avahi_address_snprint gives, without loading avahi's library for it.
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    if (::inet_ntop(address.proto == AVAHI_PROTO_INET ? AF_INET : AF_INET6, address.data.data, text,
                    sizeof text) == nullptr)
        return std::nullopt;
    // The same address resolved a second time is stored once.
    AddUnique(address.proto == AVAHI_PROTO_INET ? entry->ipv4 : entry->ipv6, text);
    return ServerOf(*entry);
}

std::vector<DiscoveredServer> DnsSdAnswers::Servers() const {
    std::vector<DiscoveredServer> servers;
    servers.reserve(found_.size());
    for (const Found& entry : found_)
        servers.push_back(ServerOf(entry));
    return servers;
}

} // namespace quarrow
