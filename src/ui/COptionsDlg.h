#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>

namespace quarrow {

// An edit box for a whole number with up-down arrows. The box keeps to its range itself: only
// digits go in, and a key that would make the number leave the range is refused. The arrows may
// stop above the range's bottom (the thread count takes a typed 0 but steps down to 1 only).
// User-interface thread only.
class CUpDownEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit CUpDownEdit(QWidget* parent = nullptr);
    // The lowest number the arrows step to; typing may still go down to minimum().
    void SetArrowMinimum(int minimum) { arrowMinimum_ = minimum; }
    [[nodiscard]] QLineEdit* Edit() const { return lineEdit(); }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int arrowMinimum_ = 0;
};

// The Options dialog: the number of worker threads (0 to 50; the arrows go from 1) and the
// time-out (0 to 120). The caller sets threadCount and timeout, runs it, and reads both back
// after Accepted. The boxes hold only numbers in their ranges; one left empty keeps the number
// it had. User-interface thread only.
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
    CUpDownEdit* timeoutEdit_; // boxes 1010 and 1011
    CUpDownEdit* threadEdit_;  // boxes 1012 and 1013
};

} // namespace quarrow
