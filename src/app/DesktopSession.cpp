/*
 * Holds the objects the desktop windows share and lists a node's children for them. One credential
 * store is shared with the SMB network, which takes its port and configuration from the
 * environment. ListChildren runs the document's enumeration on a background thread, gathering each
 * child through a callback, and tries once more after a login when a network path is refused.
 * ServerOf and UrlForPath turn paths of the form //server/... into server names and smb URLs.
 */
#include "app/DesktopSession.h"

#include "ui/BackgroundCall.h"
#include "ui/LoginDialog.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QDesktopServices>
#include <cerrno>
#include <cstdlib>

namespace quarrow {
namespace {

using NodeList = std::vector<std::unique_ptr<ResourceNode>>;

// Puts each child into the NodeList passed as userValue, which then owns it; it always returns
// true.
bool Collect(ResourceNode* child, ResourceNode* /*parent*/, void* userValue) {
    static_cast<NodeList*>(userValue)->emplace_back(child);
    return true;
}

SmbSettings SettingsFromEnvironment() {
    SmbSettings settings;
    if (const char* port = std::getenv("QUARROW_SMB_PORT")) {
        // A value that is not a number parses as 0; only 1 to 65535 is taken, so "70000" or "-1"
        // leaves the default port.
        const long value = std::strtol(port, nullptr, 10);
        if (value > 0 && value < 65536)
            settings.port = static_cast<uint16_t>(value);
    }
    if (const char* config = std::getenv("QUARROW_SMB_CONF"))
        settings.configFile = config;
    return settings;
}

} // namespace

DesktopSession::DesktopSession()
    : local_(std::make_unique<LocalSystem>()), credentials_(std::make_shared<CredentialStore>()),
      network_(std::make_unique<SmbNetwork>(SettingsFromEnvironment(), credentials_)),
      prompt_([](const std::string& server) {
          return LoginDialog::Ask(QString::fromStdString(server), QApplication::activeWindow());
      }),
      urlOpener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
}

DesktopSession::~DesktopSession() = default;

std::string DesktopSession::ServerOf(const std::string& path) {
    if (path.size() < 3 || path[0] != '/' || path[1] != '/')
        return {};
    const size_t end = path.find('/', 2);
    // For "//srv/share/" the next slash is at 5, giving substr(2, 3) = "srv"; "//srv" with no
    // further slash gives "srv".
    return path.substr(2, end == std::string::npos ? std::string::npos : end - 2);
}

QUrl DesktopSession::UrlForPath(const std::string& path) {
    const QString text = ToQString(path);
    const std::string server = ServerOf(path);
    if (server.empty())
        return text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl();
    QUrl url;
    url.setScheme("smb");
    url.setHost(ToQString(server));
    // The path after "//server": "//srv/share/x" gives "/share/x", and "//srv" gives an empty
    // path, which becomes "/".
    url.setPath(text.mid(2 + static_cast<qsizetype>(server.size())));
    if (url.path().isEmpty())
        url.setPath("/");
    return url;
}

NodeList DesktopSession::ListChildren(CQuarrowDoc& document, ResourceNode* parent, uint32_t mode,
                                      bool* loggedIn) {
    if (loggedIn != nullptr)
        *loggedIn = false;
    NodeList children;
    int error = 0;
    // The enumerator runs on its own thread; ListingError is per thread, so it is read there,
    // right after the listing it describes.
    const auto list = [&] {
        RunInBackground([&] {
            document.EnumChildren(mode, parent, Collect, &children);
            // Read on the background thread, right after this listing; children and error are read
            // here only after RunInBackground has returned.
            error = CQuarrowDoc::ListingError();
        });
    };
    list();
    const std::string server = ServerOf(parent->path);
    // Only a refusal on a network path, with a prompt set, asks for a login. When the user
    // declines, the children of the first attempt are returned. The second listing's error is not
    // checked, so the user is asked once at most.
    if ((error == EACCES || error == EPERM) && !server.empty() && prompt_) {
        if (std::optional<Credentials> login = prompt_(server)) {
            credentials_->SetForServer(server, std::move(*login));
            if (loggedIn != nullptr)
                *loggedIn = true;
            // Cleared so the children of the refused first attempt are not kept alongside the
            // second listing's.
            children.clear();
            list();
        }
    }
    return children;
}

} // namespace quarrow
