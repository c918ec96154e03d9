#pragma once

namespace quarrow::helper {

// The launcher of the helper program (see platform/HelperProtocol.h): answers the Launch frames
// on socket, the program's, until the program closes it. Returns only in each helper it
// starts, with that helper's socket in socket's place; the launcher itself exits in here.
//
// A copy is made with clone(CLONE_PARENT) rather than fork(), so that it is the program's
// child; such a copy runs no fork handlers. The launcher only sets up the library's context
// before it copies itself: it holds no connection and no login, and has drawn no random numbers
// (the library's generators seed themselves on first use, which is in each copy), so there is
// nothing a copy would have to renew.
void ServeLaunches(int socket);

} // namespace quarrow::helper
