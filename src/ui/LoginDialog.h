#pragma once

#include "session/LoginPrompt.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace quarrow {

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
    // The same over the window the user is working in: the program's LoginPrompt.
    static std::optional<LoginReply> AskOverActiveWindow(const LoginRequest& request);

private:
    QLineEdit* user_;
    QLineEdit* domain_;
    QLineEdit* password_;
    QCheckBox* remember_;
};

} // namespace quarrow
