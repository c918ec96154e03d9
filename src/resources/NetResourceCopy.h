#pragma once

#include "platform/NetworkServices.h"

namespace quarrow {

// A deep copy of one network resource description as a provider returned it. The document
// that made it keeps it in its NetResourceStore for its whole life, because nodes anywhere may
// point at it.
using NetResourceCopy = NetResource;

} // namespace quarrow
