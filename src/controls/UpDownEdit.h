#pragma once

#include <QLineEdit>
#include <QSpinBox>

namespace quarrow {

// An edit box for a whole number with up-down arrows. The box keeps to its range itself: only
// digits go in, and a key that would make the number leave the range is refused. The arrows may
// stop above the range's bottom (the worker count takes a typed 0 but steps down to 1 only).
// User-interface thread only.
class UpDownEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit UpDownEdit(QWidget* parent = nullptr);
    // The lowest number the arrows step to; typing may still go down to minimum().
    void SetArrowMinimum(int minimum) { arrowMinimum_ = minimum; }
    [[nodiscard]] QLineEdit* Edit() const { return lineEdit(); }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int arrowMinimum_ = 0;
};

} // namespace quarrow
