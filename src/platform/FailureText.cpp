#include "platform/FailureText.h"

#include <cerrno>
#include <cstring>

namespace quarrow {

std::string ServerOfPath(std::string_view path) {
    if (path.size() < 3 || !path.starts_with("//"))
        return {};
    std::string_view server = path.substr(2, path.find('/', 2) - 2);
    if (const size_t at = server.rfind('@'); at != std::string_view::npos)
        server.remove_prefix(at + 1); // a login written in the address stays out of messages
    return std::string(server);
}

std::string FailureText(int error, std::string_view path, int timeoutSeconds) {
    const std::string server = ServerOfPath(path);
    const std::string who = server.empty() ? std::string("The server") : server;
    switch (error) {
    case 0:
        return {};
    case EACCES:
    case EPERM:
        return "Permission denied";
    case ENOENT:
        return path.ends_with('/') || server.empty() ? "No such folder" : "No such file or folder";
    case ENOTDIR:
        return "Not a folder";
    case ETIMEDOUT:
        if (timeoutSeconds > 0)
            return who + " did not answer within " + std::to_string(timeoutSeconds) + " s";
        return who + " did not answer in time";
    case ECONNREFUSED:
        return who + " refused the connection";
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
        return who + " cannot be reached";
    case ECONNABORTED:
        return "The network helper ended unexpectedly while asking " + who;
    case EPROTO:
        return "The network helper gave a malformed answer about " + who;
    case ELIBACC:
        return "The network helper could not be started";
    default:
        return std::strerror(error);
    }
}

} // namespace quarrow
