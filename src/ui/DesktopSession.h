#pragma once

#include "platform/Credentials.h"
#include "platform/LocalSystem.h"
#include "platform/SmbNetwork.h"
#include "resources/QuarrowDoc.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quarrow {

// A listing that reached the user-interface thread: the children (each child's parent is null;
// whoever takes them sets it), why it failed, and whether a login was entered on the way.
struct ListingOutcome {
    ChildListing listing;
    bool loggedIn = false;
};

// What the desktop program's windows share: the local machine, the SMB network with the
// session's logins, the engine's messages, and the background threads every listing and
// address lookup runs on. Both documents (the frame's and the left tree's private one) list
// through the same network object, which serialises its library calls itself. Created before
// the main window and destroyed after it; its destructor ends the network calls under way and
// waits for the background work still running. User-interface thread only, but
// for Post.
class DesktopSession : public QObject {
    Q_OBJECT
public:
    // Asks the user for a login to server; none when they decline.
    using LoginPrompt = std::function<std::optional<Credentials>(const std::string& server)>;
    // Whether the job that asked for a listing still wants it (not cancelled or superseded).
    using StillWanted = std::function<bool()>;
    using ListingDone = std::function<void(ListingOutcome outcome)>;

    // Port from QUARROW_SMB_PORT when set (else 445), the library's configuration from
    // QUARROW_SMB_CONF when set, the default request timeout of SmbSettings. Installs the
    // engine's log sink: every engine message goes to the log and to engineMessage.
    DesktopSession();
    ~DesktopSession() override;
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    [[nodiscard]] const LocalSystem& Local() const { return *local_; }
    [[nodiscard]] NetworkServices& Network() { return *network_; }
    // Servers that announce themselves are asked again at the next network listing.
    void RediscoverServers() {
        if (directory_)
            directory_->Refresh();
    }
    // Finds the servers that announce themselves through directory (null: none) from now on;
    // announcedServersChanged tells of what it learns.
    void UseServerDirectory(std::shared_ptr<ServerDirectory> directory);
    [[nodiscard]] CredentialStore& Logins() { return *credentials_; }
    // Bounds every network call to seconds (0: the SMB library's own 20 s).
    void SetNetworkTimeout(int seconds);

    // Replaces the login dialog (tests script it).
    void SetLoginPrompt(LoginPrompt prompt) { prompt_ = std::move(prompt); }

    // Lists the children of a copy of parent through document on a background thread (mode
    // applies to folders) and returns at once. On this thread afterwards, when receiver still
    // exists and wanted() holds: when a server or share refused the listing (EACCES or EPERM),
    // asks for a login once, keeps it for this session in the credential store (never on
    // disk) and lists again in the background; then hands the outcome to done. A listing
    // nobody wants any more is dropped. The worker shares the document, so it outlives a
    // window closed meanwhile.
    void ListInBackground(std::shared_ptr<CQuarrowDoc> document, const ResourceNode& parent,
                          uint32_t mode, QObject* receiver, StillWanted wanted, ListingDone done);

    // Runs work on a background thread of the session; work must not touch widgets or models
    // and may post to them through Post.
    void Run(std::function<void()> work);
    // Waits up to milliseconds for the background work to end (tests); true when it has.
    bool WaitForBackground(int milliseconds) { return pool_.waitForDone(milliseconds); }
    // Runs call on the user-interface thread, later, unless receiver is gone by then. Any
    // thread; receiver is only read on the user-interface thread.
    void Post(QPointer<QObject> receiver, std::function<void()> call);

    // Opens a file or folder with the desktop's default application (QDesktopServices); false
    // when nothing could open it. Tests replace the opener so that nothing is launched.
    bool OpenUrl(const QUrl& url) { return urlOpener_(url); }
    void SetUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener_ = std::move(opener); }
    // A file:// URL for a local path, an smb:// URL for a network path ("//server/share/x").
    [[nodiscard]] static QUrl UrlForPath(const std::string& path);

Q_SIGNALS:
    // A message of the engine, on the user-interface thread.
    void engineMessage(const QString& text);
    // The servers that announce themselves changed since the network was last listed: the
    // views list them again. On the user-interface thread.
    void announcedServersChanged();

private:
    void StartListing(std::shared_ptr<CQuarrowDoc> document, const ResourceNode& parent,
                      uint32_t mode, QPointer<QObject> receiver, StillWanted wanted,
                      ListingDone done, bool loggedIn);

    std::unique_ptr<LocalSystem> local_;
    std::shared_ptr<CredentialStore> credentials_;
    std::unique_ptr<SmbNetwork> network_;
    std::shared_ptr<ServerDirectory> directory_; // null when discovery is off
    LoginPrompt prompt_;
    std::function<bool(const QUrl&)> urlOpener_;
    // The listings and lookups; waited for in the destructor, before the network goes.
    QThreadPool pool_;
};

} // namespace quarrow
