#include "controls/UpDownEdit.h"

#include <algorithm>

namespace quarrow {

UpDownEdit::UpDownEdit(QWidget* parent) : QSpinBox(parent) {
    // Text that is not a number yet (an empty box) goes back to the last number on leaving.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void UpDownEdit::stepBy(int steps) {
    setValue(std::clamp(value() + steps, std::max(arrowMinimum_, minimum()), maximum()));
    selectAll();
}

QAbstractSpinBox::StepEnabled UpDownEdit::stepEnabled() const {
    StepEnabled enabled = QSpinBox::stepEnabled();
    if (value() <= arrowMinimum_)
        enabled &= ~StepDownEnabled;
    return enabled;
}

} // namespace quarrow
