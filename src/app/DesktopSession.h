#pragma once

#include "platform/Credentials.h"
#include "platform/LocalSystem.h"
#include "platform/SmbNetwork.h"
#include "resources/QuarrowDoc.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

// What the desktop program's windows share: the local machine, the SMB network with the
// session's logins, and the way a listing runs. Both documents (the frame's and the left
// tree's private one) list through the same network object, which serialises its library
// calls itself. Created before the main window and destroyed after it; user-interface thread.
class DesktopSession {
public:
    // Asks the user for a login to server; none when they decline.
    using LoginPrompt = std::function<std::optional<Credentials>(const std::string& server)>;

    // Port from QUARROW_SMB_PORT when set (else 445), the library's configuration from
    // QUARROW_SMB_CONF when set, the default request timeout of SmbSettings.
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    [[nodiscard]] const LocalSystem& Local() const { return *local_; }
    [[nodiscard]] NetworkServices& Network() { return *network_; }
    [[nodiscard]] CredentialStore& Logins() { return *credentials_; }

    // Replaces the login dialog (tests script it).
    void SetLoginPrompt(LoginPrompt prompt) { prompt_ = std::move(prompt); }

    // The children of parent as document's enumerator for its kind hands them over (mode
    // applies to folders), listed on a background thread while the window keeps repainting
    // (RunInBackground). When a server or share refused the listing (EACCES or EPERM), asks
    // for a login once, keeps it for this session in the credential store (never on disk) and
    // lists again. Each child's parent is parent. loggedIn, when given, tells whether a login
    // was entered on the way.
    std::vector<std::unique_ptr<ResourceNode>> ListChildren(CQuarrowDoc& document,
                                                            ResourceNode* parent, uint32_t mode,
                                                            bool* loggedIn = nullptr);

    // Opens a file or folder with the desktop's default application (QDesktopServices); false
    // when nothing could open it. Tests replace the opener so that nothing is launched.
    bool OpenUrl(const QUrl& url) { return urlOpener_(url); }
    void SetUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener_ = std::move(opener); }
    // A file:// URL for a local path, an smb:// URL for a network path ("//server/share/x").
    [[nodiscard]] static QUrl UrlForPath(const std::string& path);

    // The server part of a network path ("//server/share/" gives "server"); empty for a local
    // path.
    static std::string ServerOf(const std::string& path);

private:
    std::unique_ptr<LocalSystem> local_;
    std::shared_ptr<CredentialStore> credentials_;
    std::unique_ptr<SmbNetwork> network_;
    LoginPrompt prompt_;
    std::function<bool(const QUrl&)> urlOpener_;
};

} // namespace quarrow
