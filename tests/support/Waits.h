#pragma once

// How long the tests wait. A test checks that a wait ends, never how fast the machine is: the
// suite runs under sanitizers, which make it several times slower (the thread sanitizer more
// on some paths), on two cores shared with other work, where a thread may not run at all for
// a second or more. A wait that its bound does not hold runs far past every limit here: until
// a library's own timeout of tens of seconds, or for ever.

#include <chrono>
#include <thread>

namespace quarrow::test {

// The longest a busy machine may hold up a step that takes no time on an idle one. A call
// that must end at once rather than wait out a time of its own is given a time several times
// this long, so that waiting it out shows.
inline constexpr std::chrono::milliseconds BusyMachineStall{10000};

// How long a test lets a wait run that the code under test bounds by `configured` (a timeout
// the test gave it, a discovery run's time, a helper's deadline): five times that, for a
// sanitizer build's slowness, and a stall.
constexpr std::chrono::milliseconds WaitBound(std::chrono::milliseconds configured) {
    return 5 * configured + BusyMachineStall;
}

// How long a test polls for what comes by itself and has no timeout to follow (a local
// listing, a search of a small tree, a timer's update, a daemon coming up). Polling ends as
// soon as it is there, so the limit costs nothing when things go well.
inline constexpr std::chrono::seconds PollLimit{30};

// Reads `read` until it has given the same value for `quiet`, and returns that value: work
// under way comes to rest before a test checks that nothing moves any more. Gives up at
// PollLimit with the last value.
template <typename Read> auto SettledValue(Read read, std::chrono::milliseconds quiet) {
    using Clock = std::chrono::steady_clock;
    auto value = read();
    auto since = Clock::now();
    const auto giveUp = since + PollLimit;
    for (;;) {
        std::this_thread::sleep_for(quiet / 10);
        const auto now = Clock::now();
        auto next = read();
        if (next != value) {
            value = std::move(next);
            since = now;
        } else if (now - since >= quiet || now >= giveUp) {
            return value;
        }
    }
}

} // namespace quarrow::test
