#pragma once

#include <functional>

namespace quarrow {

// Runs work on a new thread while the user-interface thread waits in a local event loop that
// excludes user input, under the wait cursor: the window keeps repainting and timers and
// posted calls run, but no click or key reaches a window until work has returned. Returns
// when work has returned. Called on the user-interface thread only; work must not touch
// widgets or models (it may post to them).
//
// Nested calls are allowed (work may ask the user-interface thread for a blocking queued
// call, whose handler may call RunInBackground again); each waits for its own thread.
void RunInBackground(const std::function<void()>& work);

} // namespace quarrow
