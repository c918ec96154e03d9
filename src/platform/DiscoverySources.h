#pragma once

#include "platform/ServerDirectory.h"

#include <memory>

namespace quarrow {

// The servers that announce themselves, as both programs find them: WS-Discovery (Windows,
// Samba's wsdd) and DNS-SD through the desktop's avahi-daemon, asked at once and each bounded
// so that Network Neighborhood first lists within 2 s. Null, so that nothing is probed, when
// the environment says QUARROW_DISCOVERY=off (as the test runs do).
std::shared_ptr<ServerDirectory> MakeServerDirectory();

} // namespace quarrow
