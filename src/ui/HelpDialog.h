#pragma once

#include <QDialog>

class QTextBrowser;

namespace quarrow {

// The program's help (F1): a short guide to the window, searching, the result actions and the
// keys, in the program's language, with a pointer to the manual page. Not modal: it stays
// beside the window while the user tries what it says. User-interface thread only.
class HelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit HelpDialog(QWidget* parent = nullptr);

    [[nodiscard]] QTextBrowser* Text() const { return text_; }

private:
    QTextBrowser* text_;
};

} // namespace quarrow
