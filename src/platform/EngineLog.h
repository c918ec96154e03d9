#pragma once

#include <functional>
#include <string>

namespace quarrow {

// Where the engine's messages go: what failed, in words, for a person to read. The command line
// writes them to stderr, the desktop program to its status bar and log. The sink may be called
// from any thread, at any time after it was set; setting a new one waits for calls in progress.
// With no sink, messages go to stderr. Never standard output: that belongs to the program.
using LogSink = std::function<void(const std::string& message)>;

void SetLogSink(LogSink sink);
void LogMessage(const std::string& message);

} // namespace quarrow
