#include "session/DesktopSession.h"

#include "platform/EngineLog.h"
#include "platform/FailureText.h"
#include "platform/SmbHelperPool.h"
#include "session/FailureMessage.h"
#include "session/QtText.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace quarrow {
namespace {

Q_LOGGING_CATEGORY(lcEngine, "quarrow.engine")

// The session whose sink the engine logs through; a later session takes it over.
std::atomic<DesktopSession*> sinkOwner{nullptr};

SmbSettings SettingsFromEnvironment() {
    SmbSettings settings;
    if (const char* port = std::getenv("QUARROW_SMB_PORT")) {
        const long value = std::strtol(port, nullptr, 10);
        if (value > 0 && value < 65536)
            settings.port = static_cast<uint16_t>(value);
    }
    if (const char* config = std::getenv("QUARROW_SMB_CONF"))
        settings.configFile = config;
    return settings;
}

} // namespace

// The windows list the network after a second at most and add the servers that announce
// themselves later as they come.
DesktopSession::DesktopSession()
    : services_(SettingsFromEnvironment(), std::chrono::milliseconds(1000)),
      keyring_(std::make_unique<KeyringLogins>()),
      urlOpener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    pool_.setMaxThreadCount(8); // a few silent servers must not hold up local listings
    ListenToServerDirectory();
    sinkOwner = this;
    SetLogSink([this](const std::string& message) {
        const QString text =
            QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
        qCWarning(lcEngine).noquote() << text; // the log keeps the engine's English
        Post(this, [this, shown = ShownMessage(message)] { Q_EMIT engineMessage(shown); });
    });
}

DesktopSession::~DesktopSession() {
    // Waits for a call in progress, which may post here.
    if (services_.Directory())
        services_.Directory()->SetChangeListener({});
    DesktopSession* self = this;
    if (sinkOwner.compare_exchange_strong(self, nullptr))
        SetLogSink({}); // waits for messages in progress, which may post to this session
    // A listing still waiting on a server ends now instead of at its deadline: closing the
    // program never waits for the network.
    services_.Network().Helpers().Shutdown();
    pool_.waitForDone();
}

QUrl DesktopSession::UrlForPath(const std::string& path) {
    const QString text = ToQString(path);
    const std::string server = ServerOfPath(path);
    if (server.empty())
        return text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl();
    QUrl url;
    url.setScheme("smb");
    QString host = ToQString(server);
    if (const qsizetype colon = host.lastIndexOf(':'); colon > 0) { // "server:port"
        url.setPort(host.mid(colon + 1).toInt());
        host.truncate(colon);
    }
    url.setHost(host);
    url.setPath(text.mid(2 + static_cast<qsizetype>(server.size())));
    if (url.path().isEmpty())
        url.setPath("/");
    return url;
}

void DesktopSession::UseServerDirectory(std::shared_ptr<ServerDirectory> directory) {
    if (services_.Directory())
        services_.Directory()->SetChangeListener({});
    services_.UseServerDirectory(std::move(directory));
    ListenToServerDirectory();
}

void DesktopSession::ListenToServerDirectory() {
    if (const std::shared_ptr<ServerDirectory>& directory = services_.Directory())
        directory->SetChangeListener(
            [this] { Post(this, [this] { Q_EMIT announcedServersChanged(); }); });
}

void DesktopSession::SetNetworkTimeout(int seconds) {
    services_.Network().SetTimeoutSeconds(seconds);
}

void DesktopSession::Run(std::function<void()> work) {
    pool_.start(std::move(work));
}

void DesktopSession::Post(QPointer<QObject> receiver, std::function<void()> call) {
    // Posted to the session, which lives until every worker is done; a post still queued when
    // the session goes is dropped with it.
    QMetaObject::invokeMethod(
        this,
        [receiver = std::move(receiver), call = std::move(call)] {
            if (receiver != nullptr)
                call();
        },
        Qt::QueuedConnection);
}

void DesktopSession::ListInBackground(std::shared_ptr<CQuarrowDoc> document,
                                      const ResourceNode& parent, uint32_t mode, QObject* receiver,
                                      StillWanted wanted, ListingDone done) {
    StartListing(std::move(document), parent, mode, receiver, std::move(wanted), std::move(done),
                 LoginStep{});
}

void DesktopSession::StartListing(std::shared_ptr<CQuarrowDoc> document, const ResourceNode& parent,
                                  uint32_t mode, QPointer<QObject> receiver, StillWanted wanted,
                                  ListingDone done, LoginStep step) {
    // The worker lists a copy of parent: the window may delete the original meanwhile.
    auto listed = std::make_shared<ResourceNode>(parent);
    listed->parent = nullptr;
    Run([this, document, listed, mode, receiver, wanted, done, step] {
        auto listing = std::make_shared<ChildListing>(document->EnumChildren(mode, *listed));
        for (auto& child : listing->children)
            child->parent = nullptr; // the copy goes with this job
        Post(receiver, [this, document, listed, mode, receiver, wanted, done, step, listing] {
            if (!wanted())
                return;
            const std::string server = ServerOfPath(listed->path);
            const bool refused =
                (listing->error == EACCES || listing->error == EPERM) && !server.empty();
            if (refused) {
                if (std::optional<NextLogin> next = ChooseNextLogin(server, step)) {
                    if (receiver == nullptr || !wanted())
                        return; // closed or cancelled while the keyring or the user answered
                    const LoginStep nextStep = next->step;
                    UseLogin(server, std::move(*next));
                    StartListing(document, *listed, mode, receiver, wanted, done, nextStep);
                    return;
                }
            } else if (step.kind == LoginStep::Entered && step.remember && listing->error == 0) {
                KeepInKeyring(server);
            }
            done(ListingOutcome{std::move(*listing), step.kind != LoginStep::AsBefore});
        });
    });
}

std::optional<DesktopSession::NextLogin> DesktopSession::ChooseNextLogin(const std::string& server,
                                                                         LoginStep step) {
    // An entered login that the server refused asks again, as often as the user tries: a
    // mistyped password costs one more try, not the whole way to the address.
    const std::optional<Credentials> refused = services_.Logins().For(server);
    if (step.kind == LoginStep::AsBefore && !refused && keyring_) {
        if (std::optional<Credentials> kept = keyring_->Read(server))
            return NextLogin{std::move(*kept), {LoginStep::FromKeyring}};
    }
    if (!prompt_)
        return std::nullopt;
    LoginRequest request;
    request.server = server;
    if (refused) {
        request.refusedUser = refused->user;
        request.refusedDomain = refused->domain;
    }
    request.keyringUsable = keyring_ && keyring_->Usable();
    if (request.keyringUsable)
        request.remember = step.kind == LoginStep::Entered
                               ? step.remember
                               : fromKeyring_.contains(KeyringLogins::KeyOf(server));
    else if (keyring_)
        request.keyringProblem = keyring_->Problem();
    std::optional<LoginReply> reply = prompt_(request);
    if (!reply)
        return std::nullopt;
    return NextLogin{std::move(reply->login),
                     {LoginStep::Entered, reply->remember && request.keyringUsable},
                     request.remember && !reply->remember};
}

void DesktopSession::UseLogin(const std::string& server, NextLogin next) {
    const QString key = KeyringLogins::KeyOf(server);
    if (next.forgetKept && keyring_)
        keyring_->Remove(server);
    if (next.step.kind == LoginStep::FromKeyring)
        fromKeyring_.insert(key);
    else
        fromKeyring_.erase(key);
    services_.Logins().SetForServer(server, std::move(next.login));
}

void DesktopSession::KeepInKeyring(const std::string& server) {
    const std::optional<Credentials> login = services_.Logins().For(server);
    if (!login || !keyring_)
        return;
    if (keyring_->Write(server, *login)) {
        fromKeyring_.insert(KeyringLogins::KeyOf(server));
        return;
    }
    Q_EMIT engineMessage(tr("The login for %1 is kept for this session only: %2")
                             .arg(ToQString(server), keyring_->Problem()));
}

} // namespace quarrow
