#pragma once

#include "platform/FailureText.h"
#include "resources/AddressForms.h"

#include <QString>
#include <string_view>

namespace quarrow {

// A message of the engine (English, as logs and the command line's output keep it) in the
// program's language, through the engine's own tables (resources/Translation).
QString ShownMessage(std::string_view message);

// Why a listing or lookup failed, in the program's language: the engine's FailureText words.
QString FailureMessage(const FailureReason& reason);
QString FailureMessage(int error, std::string_view path, int timeoutSeconds);
// What makes a typed network address unusable, in the program's language: the engine's
// AddressProblemText words.
QString AddressProblemMessage(const AddressCheck& check);

} // namespace quarrow
