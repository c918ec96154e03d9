#include "ui/DesktopSession.h"

#include "platform/DiscoverySources.h"
#include "platform/EngineLog.h"
#include "platform/FailureText.h"
#include "platform/SmbHelperPool.h"
#include "ui/LoginDialog.h"
#include "ui/QtText.h"

#include <QApplication>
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

DesktopSession::DesktopSession()
    : local_(std::make_unique<LocalSystem>()), credentials_(std::make_shared<CredentialStore>()),
      network_(std::make_unique<SmbNetwork>(SettingsFromEnvironment(), credentials_)),
      prompt_([](const std::string& server) {
          return LoginDialog::Ask(QString::fromStdString(server), QApplication::activeWindow());
      }),
      urlOpener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    pool_.setMaxThreadCount(8); // a few silent servers must not hold up local listings
    // The windows list the network after a second at most and add the servers that answer
    // later as they come.
    UseServerDirectory(MakeServerDirectory(std::chrono::milliseconds(1000)));
    sinkOwner = this;
    SetLogSink([this](const std::string& message) {
        const QString text =
            QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
        qCWarning(lcEngine).noquote() << text;
        Post(this, [this, text] { Q_EMIT engineMessage(text); });
    });
}

DesktopSession::~DesktopSession() {
    if (directory_)
        directory_->SetChangeListener({}); // waits for a call in progress, which may post here
    DesktopSession* self = this;
    if (sinkOwner.compare_exchange_strong(self, nullptr))
        SetLogSink({}); // waits for messages in progress, which may post to this session
    // A listing still waiting on a server ends now instead of at its deadline: closing the
    // program never waits for the network.
    network_->Helpers().Shutdown();
    pool_.waitForDone();
}

QUrl DesktopSession::UrlForPath(const std::string& path) {
    const QString text = ToQString(path);
    const std::string server = ServerOfPath(path);
    if (server.empty())
        return text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl();
    QUrl url;
    url.setScheme("smb");
    url.setHost(ToQString(server));
    url.setPath(text.mid(2 + static_cast<qsizetype>(server.size())));
    if (url.path().isEmpty())
        url.setPath("/");
    return url;
}

void DesktopSession::UseServerDirectory(std::shared_ptr<ServerDirectory> directory) {
    if (directory_)
        directory_->SetChangeListener({});
    directory_ = std::move(directory);
    network_->SetServerDirectory(directory_);
    if (directory_)
        directory_->SetChangeListener(
            [this] { Post(this, [this] { Q_EMIT announcedServersChanged(); }); });
}

void DesktopSession::SetNetworkTimeout(int seconds) {
    network_->SetTimeoutSeconds(seconds);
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
                 false);
}

void DesktopSession::StartListing(std::shared_ptr<CQuarrowDoc> document, const ResourceNode& parent,
                                  uint32_t mode, QPointer<QObject> receiver, StillWanted wanted,
                                  ListingDone done, bool loggedIn) {
    // The worker lists a copy of parent: the window may delete the original meanwhile.
    auto listed = std::make_shared<ResourceNode>(parent);
    listed->parent = nullptr;
    Run([this, document, listed, mode, receiver, wanted, done, loggedIn] {
        auto listing = std::make_shared<ChildListing>(document->ListChildren(mode, listed.get()));
        for (auto& child : listing->children)
            child->parent = nullptr; // the copy goes with this job
        Post(receiver, [this, document, listed, mode, receiver, wanted, done, loggedIn, listing] {
            if (!wanted())
                return;
            const std::string server = ServerOfPath(listed->path);
            if (!loggedIn && (listing->error == EACCES || listing->error == EPERM) &&
                !server.empty() && prompt_) {
                if (std::optional<Credentials> login = prompt_(server)) {
                    if (receiver == nullptr || !wanted())
                        return; // closed or cancelled while the dialog was open
                    credentials_->SetForServer(server, std::move(*login));
                    StartListing(document, *listed, mode, receiver, wanted, done, true);
                    return;
                }
            }
            done(ListingOutcome{std::move(*listing), loggedIn});
        });
    });
}

} // namespace quarrow
