#pragma once

#include <QDialog>

namespace quarrow {

// The About box: caption "About Quarrow", the program's icon, "Quarrow version 0.8" and an OK
// button. OK and Escape both close it with the same result.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // Escape closes the box as OK does.
    void reject() override { accept(); }

    // Shows the box modally.
    static void Show(QWidget* parent);
};

} // namespace quarrow
