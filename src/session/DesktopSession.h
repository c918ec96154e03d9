#pragma once

#include "platform/Credentials.h"
#include "platform/LocalSystem.h"
#include "resources/QuarrowDoc.h"
#include "resources/SessionServices.h"
#include "session/KeyringLogins.h"
#include "session/LoginPrompt.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace quarrow {

// A listing that reached the user-interface thread: the children (each child's parent is null;
// whoever takes them sets it), why it failed, and whether a login was entered on the way.
struct ListingOutcome {
    ChildListing listing;
    bool loggedIn = false;
};

// What the desktop program's windows share: the session's services (the local machine, the SMB
// network with the session's logins, the servers that announce themselves, the frame's
// document), the keyring, the login prompt, the engine's messages, and the background threads
// every listing and address lookup runs on. Both documents (the frame's and the left tree's
// private one) list through the same network, which runs each call in an SMB helper process
// of its own: listings and lookups go on at once, and a silent server holds up only the calls
// to it. Created before the main window and destroyed after it; its destructor ends the network
// calls under way and waits for the background work still running. User-interface thread only,
// but for Post.
class DesktopSession : public QObject {
    Q_OBJECT
public:
    // Whether the job that asked for a listing still wants it (not cancelled or superseded).
    using StillWanted = std::function<bool()>;
    using ListingDone = std::function<void(ListingOutcome outcome)>;

    // Port from QUARROW_SMB_PORT when set (else 445), the library's configuration from
    // QUARROW_SMB_CONF when set, the default request timeout of SmbSettings. Installs the
    // engine's log sink: every engine message goes to the log and to engineMessage. Asks for
    // no login until the program gives its prompt (SetLoginPrompt).
    DesktopSession();
    ~DesktopSession() override;
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    [[nodiscard]] const LocalSystem& Local() const { return services_.Local(); }
    [[nodiscard]] NetworkServices& Network() { return services_.Network(); }
    // The frame's document: the right list, address lookups and searches list through it.
    [[nodiscard]] const std::shared_ptr<CQuarrowDoc>& Document() const {
        return services_.Document();
    }
    // Servers that announce themselves are asked again at the next network listing.
    void RediscoverServers() {
        if (services_.Directory())
            services_.Directory()->Refresh();
    }
    // Finds the servers that announce themselves through directory (null: none) from now on;
    // announcedServersChanged tells of what it learns.
    void UseServerDirectory(std::shared_ptr<ServerDirectory> directory);
    [[nodiscard]] CredentialStore& Logins() { return services_.Logins(); }
    // Bounds every network call to seconds (0: the SMB library's own 20 s).
    void SetNetworkTimeout(int seconds);

    // How to ask the user for a login: the program's login dialog, or a script in tests. Null:
    // a refused listing stays refused.
    void SetLoginPrompt(LoginPrompt prompt) { prompt_ = std::move(prompt); }

    // The logins kept across sessions; tests put one with a service name or wait of their own.
    [[nodiscard]] KeyringLogins& Keyring() { return *keyring_; }
    void SetKeyring(std::unique_ptr<KeyringLogins> keyring) { keyring_ = std::move(keyring); }

    // Lists the children of a copy of parent through document on a background thread (mode
    // applies to folders) and returns at once. On this thread afterwards, when receiver still
    // exists and wanted() holds: when a server or share refused the listing (EACCES or EPERM),
    // tries the login the keyring keeps for a server the session has none for yet, else (or
    // when that one is refused too) asks for a login, again after each one the server refuses
    // until the user declines (the listing then ends refused); keeps each for this session in
    // the credential store and lists again in the background. A login entered with "remember"
    // goes into the keyring once the server has accepted it; unticking the box for a refused
    // login from the keyring removes it there. Then hands the outcome to done. A listing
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
    // The login a listing went with: whatever the session had, the keyring's, or one just
    // entered (to be kept in the keyring, when remember holds, once the server takes it).
    struct LoginStep {
        enum Kind { AsBefore, FromKeyring, Entered } kind = AsBefore;
        bool remember = false;
    };
    // What to list with after server refused a listing made with step.
    struct NextLogin {
        Credentials login;
        LoginStep step;
        bool forgetKept = false; // the user unticked "remember" for the keyring's login
    };

    void StartListing(std::shared_ptr<CQuarrowDoc> document, const ResourceNode& parent,
                      uint32_t mode, QPointer<QObject> receiver, StillWanted wanted,
                      ListingDone done, LoginStep step);
    // The keyring's login or the user's answer; none when there is nothing more to try. Runs
    // local event loops (the keyring's wait, the dialog).
    [[nodiscard]] std::optional<NextLogin> ChooseNextLogin(const std::string& server,
                                                           LoginStep step);
    void UseLogin(const std::string& server, NextLogin next);
    // Keeps the session's login for server in the keyring, saying so when it cannot.
    void KeepInKeyring(const std::string& server);
    // Has the directory of announced servers (if any) tell of its changes.
    void ListenToServerDirectory();

    SessionServices services_;
    LoginPrompt prompt_;                     // null: nothing to ask with
    std::unique_ptr<KeyringLogins> keyring_; // asked only when a server refuses a listing
    // The servers (keyring keys) whose login in the credential store came from the keyring.
    std::set<QString> fromKeyring_;
    std::function<bool(const QUrl&)> urlOpener_;
    // The listings and lookups; waited for in the destructor, before the network goes.
    QThreadPool pool_;
};

} // namespace quarrow
