#pragma once

#include "platform/FailureText.h"

#include <QString>
#include <string_view>

namespace quarrow {

// A message of the engine (English, as logs and the command line's output keep it) in the
// program's language, through the engine's own tables (resources/Translation).
QString ShownMessage(std::string_view message);

// Why a listing or lookup failed, in the program's language: the engine's FailureText words.
QString FailureMessage(const FailureReason& reason);
QString FailureMessage(int error, std::string_view path, int timeoutSeconds);

} // namespace quarrow
