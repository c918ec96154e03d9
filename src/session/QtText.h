#pragma once

#include <QString>
#include <string_view>

namespace quarrow {

// The engine keeps names and paths as UTF-8 bytes (possibly invalid, shown with replacement
// characters); the windows show them as QStrings.
inline QString ToQString(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace quarrow
