#include "session/KeyringLogins.h"

#include "session/QtText.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace quarrow {
namespace {

Q_LOGGING_CATEGORY(lcKeyring, "quarrow.keyring")

QByteArray EncodeSecret(const Credentials& login) {
    const QJsonObject object{{"user", ToQString(login.user)},
                             {"domain", ToQString(login.domain)},
                             {"password", ToQString(login.password)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// None when the secret is not a login this program wrote (another program's entry under the
// same name, or a damaged one).
std::optional<Credentials> DecodeSecret(const QByteArray& secret) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(secret, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue user = object.value("user");
    const QJsonValue domain = object.value("domain");
    const QJsonValue password = object.value("password");
    if (!user.isString() || user.toString().isEmpty() || !password.isString() ||
        !(domain.isString() || domain.isUndefined()))
        return std::nullopt;
    return Credentials{user.toString().toStdString(), domain.toString().toStdString(),
                       password.toString().toStdString()};
}

} // namespace

struct KeyringLogins::JobResult {
    bool answered = false; // false: the wait ran out first
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QByteArray data; // a read job's secret
};

KeyringLogins::KeyringLogins(QString service, std::chrono::milliseconds wait)
    : service_(std::move(service)), wait_(wait) {
}

QString KeyringLogins::KeyOf(const std::string& server) {
    // ASCII only, as servers compare their names; other bytes stay as they are.
    std::string key = server;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ToQString(key);
}

KeyringLogins::JobResult KeyringLogins::Run(QKeychain::Job* job) {
    JobResult result;
    QEventLoop loop; // goes before result does: an answer after the wait finds no connection
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        result.answered = true;
        result.error = done->error();
        result.errorText = done->errorString();
        if (const auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            result.data = read->binaryData();
        loop.quit();
    });
    QTimer::singleShot(wait_, &loop, &QEventLoop::quit);
    job->setInsecureFallback(false); // never a plain-text copy in a settings file
    job->setAutoDelete(true);
    job->start();
    // The user's clicks wait: a click must not start another login while this one is open.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

void KeyringLogins::GiveUp(const QString& why) {
    if (state_ != State::Unusable)
        qCWarning(lcKeyring).noquote()
            << why << "- logins are kept for this session only, not in the keyring";
    state_ = State::Unusable;
    problem_ = why;
}

bool KeyringLogins::Settled(const JobResult& result) {
    if (!result.answered)
        GiveUp(tr("The desktop's keyring did not answer in time."));
    else if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        GiveUp(tr("The desktop's keyring cannot be used: %1").arg(result.errorText));
    else
        state_ = State::Usable;
    return state_ == State::Usable;
}

std::optional<QByteArray> KeyringLogins::ReadEntry(const QString& key) {
    if (state_ == State::Unusable)
        return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    JobResult result = Run(job);
    if (!Settled(result) || result.error == QKeychain::EntryNotFound)
        return std::nullopt;
    return std::move(result.data);
}

std::optional<Credentials> KeyringLogins::Read(const std::string& server) {
    const QString key = KeyOf(server);
    const std::optional<QByteArray> secret = ReadEntry(key);
    if (!secret)
        return std::nullopt;
    std::optional<Credentials> login = DecodeSecret(*secret);
    if (!login)
        qCWarning(lcKeyring).noquote()
            << "The keyring's entry for" << key << "is not a login of this program; ignored";
    return login;
}

bool KeyringLogins::Write(const std::string& server, const Credentials& login) {
    if (state_ == State::Unusable)
        return false;
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(KeyOf(server));
    job->setTextData(QString::fromUtf8(EncodeSecret(login)));
    return Settled(Run(job));
}

bool KeyringLogins::Remove(const std::string& server) {
    if (state_ == State::Unusable)
        return false;
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(KeyOf(server));
    return Settled(Run(job)); // nothing to remove is no error
}

bool KeyringLogins::Usable() {
    // A key no server has: asking for it tells whether the store answers at all.
    if (state_ == State::Unknown)
        (void)ReadEntry(QString());
    return state_ == State::Usable;
}

} // namespace quarrow
