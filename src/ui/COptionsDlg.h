#pragma once

#include <QAbstractSpinBox>
#include <QDialog>
#include <QLineEdit>

namespace quarrow {

// An edit box for a whole number with up-down arrows: the box takes digits only, the arrows
// step within their own range, and the text is checked only when the dialog is confirmed (so
// a value outside the arrows' range may be typed). User-interface thread only.
class CUpDownEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit CUpDownEdit(QWidget* parent = nullptr);
    void SetRange(int minimum, int maximum);
    void SetValue(int value);
    // The number in the box; false when the text is not an integer.
    [[nodiscard]] bool Value(int& value) const;
    [[nodiscard]] QLineEdit* Edit() const { return lineEdit(); }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int minimum_ = 0;
    int maximum_ = 100;
};

// The Options dialog: the number of worker threads (0 to 50; the arrows go from 1) and the
// time-out (0 to 120). The caller sets threadCount and timeout, runs it, and reads both back
// after Accepted. Confirming checks the thread count first, then the time-out; a failing check
// keeps the dialog open, gives the box the focus and says why. User-interface thread only.
class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit COptionsDlg(QWidget* parent = nullptr);

    int threadCount = 0;
    int timeout = 0;

    [[nodiscard]] CUpDownEdit* ThreadEdit() const { return threadEdit_; }
    [[nodiscard]] CUpDownEdit* TimeoutEdit() const { return timeoutEdit_; }

    int exec() override;
    void accept() override;

private:
    bool Exchange(CUpDownEdit* edit, int minimum, int maximum, int& value);

    CUpDownEdit* timeoutEdit_; // boxes 1010 and 1011
    CUpDownEdit* threadEdit_;  // boxes 1012 and 1013
};

} // namespace quarrow
