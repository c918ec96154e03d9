#pragma once

#include "platform/EngineLog.h"

#include <mutex>
#include <string>

namespace quarrow::test {

// Collects what the engine logs, one line per message, from StartLogCapture until
// CapturedLog, which hands the lines over and sends later messages to stderr again.
inline std::mutex& CapturedLogLock() {
    static std::mutex lock;
    return lock;
}
inline std::string& CapturedLogText() { // guarded by CapturedLogLock
    static std::string text;
    return text;
}
inline void StartLogCapture() {
    {
        std::lock_guard guard(CapturedLogLock());
        CapturedLogText().clear();
    }
    SetLogSink([](const std::string& message) {
        std::lock_guard guard(CapturedLogLock());
        CapturedLogText() += message + "\n";
    });
}
inline std::string CapturedLog() {
    SetLogSink(nullptr);
    std::lock_guard guard(CapturedLogLock());
    return CapturedLogText();
}

} // namespace quarrow::test
