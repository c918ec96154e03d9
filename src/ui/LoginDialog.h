#pragma once

#include "platform/Credentials.h"

#include <QDialog>
#include <optional>

class QLineEdit;

namespace quarrow {

// Asks for the user, domain and password with which to reach a server that refused the guest
// login. The password field never echoes, and the dialog keeps no copy after it is closed.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const QString& server, QWidget* parent);

    [[nodiscard]] Credentials Entered() const;

    // Shows the dialog modally; none when the user cancels.
    static std::optional<Credentials> Ask(const QString& server, QWidget* parent);

private:
    QLineEdit* user_;
    QLineEdit* domain_;
    QLineEdit* password_;
};

} // namespace quarrow
