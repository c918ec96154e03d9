/*
 * Shows a form prefilled from a LoginRequest and turns what was typed into a LoginReply. Ask runs
 * the dialog modally, reads the fields through Entered, then empties the password field before the
 * dialog goes out of scope. AskOverActiveWindow is Ask parented on whatever window is active.
 */
#include "ui/LoginDialog.h"

#include "session/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quarrow {

LoginDialog::LoginDialog(const LoginRequest& request, QWidget* parent)
    : QDialog(parent), user_(new QLineEdit(this)), domain_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      remember_(new QCheckBox(tr("&Remember in the keyring"), this)) {
    setObjectName("LoginDialog");
    setWindowTitle(tr("Login"));
    password_->setEchoMode(QLineEdit::Password);
    user_->setObjectName("user");
    domain_->setObjectName("domain");
    password_->setObjectName("password");
    remember_->setObjectName("remember");
    user_->setText(ToQString(request.refusedUser));
    domain_->setText(ToQString(request.refusedDomain));
    // With no usable keyring the box is disabled and its tooltip carries the reason; Entered then
    // reports remember as false whatever the box shows.
    if (request.keyringUsable) {
        remember_->setChecked(request.remember);
        remember_->setToolTip(
            tr("Keeps this login in the desktop's keyring, so later sessions log in without "
               "asking."));
    } else {
        remember_->setEnabled(false);
        remember_->setToolTip(
            tr("No keyring can keep this login, so it lasts for this session only.\n%1")
                .arg(request.keyringProblem));
    }

    auto* layout = new QVBoxLayout(this);
    // After a refused password the user is told so, not only asked again.
    const QString server = ToQString(request.server);
    // An empty refusedUser means no login was tried yet; otherwise the label names the user whose
    // password failed, e.g. "The server files refused the password of ann. Log in as:".
    auto* why = new QLabel(request.refusedUser.empty()
                               ? tr("The server %1 refused access. Log in as:").arg(server)
                               : tr("The server %1 refused the password of %2. Log in as:")
                                     .arg(server, ToQString(request.refusedUser)),
                           this);
    why->setObjectName("why");
    layout->addWidget(why);
    auto* form = new QFormLayout;
    form->addRow(tr("&User:"), user_);
    form->addRow(tr("&Domain:"), domain_);
    form->addRow(tr("&Password:"), password_);
    layout->addLayout(form);
    layout->addWidget(remember_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // With the user offered again, only the password is left to type.
    if (!request.refusedUser.empty())
        password_->setFocus();
}

LoginReply LoginDialog::Entered() const {
    // toStdString converts each field to UTF-8.
    return LoginReply{Credentials{user_->text().toStdString(), domain_->text().toStdString(),
                                  password_->text().toStdString()},
                      remember_->isEnabled() && remember_->isChecked()};
}

std::optional<LoginReply> LoginDialog::Ask(const LoginRequest& request, QWidget* parent) {
    LoginDialog dialog(request, parent);
    // Cancel, Escape and closing the window all reject, giving none.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    LoginReply entered = dialog.Entered();
    // The reply already holds its own copy, so clearing the field leaves the returned password
    // intact.
    dialog.password_->clear();
    return entered;
}

std::optional<LoginReply> LoginDialog::AskOverActiveWindow(const LoginRequest& request) {
    // activeWindow may be null, in which case the dialog has no parent.
    return Ask(request, QApplication::activeWindow());
}

} // namespace quarrow
