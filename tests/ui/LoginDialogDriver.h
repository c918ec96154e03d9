#pragma once

// Answers the real login dialog from inside its modal loop, for the tests that go through the
// prompt the program gives its session: what the dialog offered is kept for the test to check
// after.

#include "session/DesktopSession.h"
#include "support/Waits.h"
#include "ui/LoginDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace quarrow::test {

// What the dialog showed when it opened.
struct SeenLoginDialog {
    bool opened = false;
    QString user;
    QString domain;
    QString password;
    bool rememberEnabled = false;
    bool rememberChecked = false;
    QString rememberTip;
};

// Gives session the program's prompt, the login dialog. Once a login dialog is open (looked for
// until PollLimit), records what it shows, types login (and, when the box is enabled, sets it to
// remember) and confirms; none opening is left to the test to notice through seen->opened.
inline std::shared_ptr<SeenLoginDialog> AnswerLoginDialog(DesktopSession& session,
                                                          const Credentials& login, bool remember) {
    session.SetLoginPrompt(&LoginDialog::AskOverActiveWindow);
    auto seen = std::make_shared<SeenLoginDialog>();
    auto* timer = new QTimer;
    const QDeadlineTimer deadline(std::chrono::milliseconds(PollLimit).count());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, login, remember, deadline] {
        LoginDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<LoginDialog*>(widget); found && found->isVisible())
                dialog = found;
        if (dialog == nullptr && !deadline.hasExpired())
            return;
        timer->deleteLater();
        timer->stop();
        if (dialog == nullptr)
            return;
        auto* box = dialog->findChild<QCheckBox*>("remember");
        auto* userEdit = dialog->findChild<QLineEdit*>("user");
        auto* domainEdit = dialog->findChild<QLineEdit*>("domain");
        auto* passwordEdit = dialog->findChild<QLineEdit*>("password");
        seen->opened = true;
        seen->user = userEdit->text();
        seen->domain = domainEdit->text();
        seen->password = passwordEdit->text();
        seen->rememberEnabled = box->isEnabled();
        seen->rememberChecked = box->isChecked();
        seen->rememberTip = box->toolTip();
        userEdit->setText(QString::fromStdString(login.user));
        domainEdit->setText(QString::fromStdString(login.domain));
        passwordEdit->setText(QString::fromStdString(login.password));
        if (box->isEnabled())
            box->setChecked(remember);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    timer->start();
    return seen;
}

} // namespace quarrow::test
