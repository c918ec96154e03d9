/*
 * Keeps one process-wide sink behind a function-local mutex. SetLogSink and LogMessage both take
 * that mutex, so a swap never overlaps a message. With an empty sink, each message goes to stderr.
 */
#include "platform/EngineLog.h"

#include <cstdio>
#include <mutex>

namespace quarrow {
namespace {

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

LogSink& Sink() { // guarded by SinkLock
    static LogSink sink;
    return sink;
}

} // namespace

void SetLogSink(LogSink sink) {
    std::lock_guard guard(SinkLock());
    Sink() = std::move(sink);
}

void LogMessage(const std::string& message) {
    std::lock_guard guard(SinkLock());
    if (Sink())
        Sink()(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

} // namespace quarrow
