#pragma once

#include "platform/ServerDirectory.h"

#include <chrono>
#include <memory>

namespace quarrow {

// The sources' own bounds in a run: WS-Discovery's probe and then its metadata requests, and
// DNS-SD's browse alongside.
inline constexpr std::chrono::milliseconds WsDiscoveryProbeTime{700};
inline constexpr std::chrono::milliseconds WsDiscoveryMetadataTime{700};
inline constexpr std::chrono::milliseconds DnsSdBrowseTime{1200};

// The servers that announce themselves, as both programs find them: WS-Discovery (Windows,
// Samba's wsdd) and DNS-SD through the desktop's avahi-daemon, asked at once, a run bounded
// to about 1.4 s. The network listings wait for a run at most firstAnswer (the whole run by
// default, as a one-shot command wants); the windows list sooner and add later servers as they
// are told of them. Null, so that nothing is probed, when the environment says
// QUARROW_DISCOVERY=off (as the test runs do).
std::shared_ptr<ServerDirectory>
MakeServerDirectory(std::chrono::milliseconds firstAnswer = std::chrono::hours(1));

} // namespace quarrow
