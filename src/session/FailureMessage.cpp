#include "session/FailureMessage.h"

#include "resources/Translation.h"
#include "session/QtText.h"

namespace quarrow {

QString ShownMessage(std::string_view message) {
    return ToQString(Translated(message));
}

QString FailureMessage(const FailureReason& reason) {
    return ShownMessage(FailureText(reason));
}

QString FailureMessage(int error, std::string_view path, int timeoutSeconds) {
    return FailureMessage(ReasonOf(error, path, timeoutSeconds));
}

} // namespace quarrow
