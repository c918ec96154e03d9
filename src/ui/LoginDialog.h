#pragma once

#include "platform/Credentials.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

class QCheckBox;
class QLineEdit;

namespace quarrow {

// What the login dialog asks with: the server, the login it refused when there was one (its
// user and domain are offered again, never its password), and whether the desktop's keyring
// can keep the new login.
struct LoginRequest {
    std::string server;
    std::string refusedUser;
    std::string refusedDomain;
    bool keyringUsable = false;
    QString keyringProblem; // why the keyring cannot keep it, when it cannot
    bool remember = false;  // the box starts ticked: the refused login came from the keyring
};

// The login entered, and whether the user wants it kept in the keyring.
struct LoginReply {
    Credentials login;
    bool remember = false;
};

// Asks for the user, domain and password with which to reach a server that refused a login,
// and whether to remember it in the desktop's keyring. The password field never echoes, and
// the dialog keeps no copy after it is closed.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const LoginRequest& request, QWidget* parent);

    [[nodiscard]] LoginReply Entered() const;

    // Shows the dialog modally; none when the user cancels.
    static std::optional<LoginReply> Ask(const LoginRequest& request, QWidget* parent);

private:
    QLineEdit* user_;
    QLineEdit* domain_;
    QLineEdit* password_;
    QCheckBox* remember_;
};

} // namespace quarrow
