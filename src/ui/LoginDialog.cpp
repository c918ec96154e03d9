#include "ui/LoginDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quarrow {

LoginDialog::LoginDialog(const QString& server, QWidget* parent)
    : QDialog(parent), user_(new QLineEdit(this)), domain_(new QLineEdit(this)),
      password_(new QLineEdit(this)) {
    setObjectName("LoginDialog");
    setWindowTitle(tr("Login"));
    password_->setEchoMode(QLineEdit::Password);
    user_->setObjectName("user");
    domain_->setObjectName("domain");
    password_->setObjectName("password");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("The server %1 refused access. Log in as:").arg(server), this));
    auto* form = new QFormLayout;
    form->addRow(tr("&User:"), user_);
    form->addRow(tr("&Domain:"), domain_);
    form->addRow(tr("&Password:"), password_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

Credentials LoginDialog::Entered() const {
    return Credentials{user_->text().toStdString(), domain_->text().toStdString(),
                       password_->text().toStdString()};
}

std::optional<Credentials> LoginDialog::Ask(const QString& server, QWidget* parent) {
    LoginDialog dialog(server, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    Credentials entered = dialog.Entered();
    dialog.password_->clear();
    return entered;
}

} // namespace quarrow
