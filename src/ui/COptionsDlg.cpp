#include "ui/COptionsDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace quarrow {

CUpDownEdit::CUpDownEdit(QWidget* parent) : QSpinBox(parent) {
    // Text that is not a number yet (an empty box) goes back to the last number on leaving.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void CUpDownEdit::stepBy(int steps) {
    setValue(std::clamp(value() + steps, std::max(arrowMinimum_, minimum()), maximum()));
    selectAll();
}

QAbstractSpinBox::StepEnabled CUpDownEdit::stepEnabled() const {
    StepEnabled enabled = QSpinBox::stepEnabled();
    if (value() <= arrowMinimum_)
        enabled &= ~StepDownEnabled;
    return enabled;
}

COptionsDlg::COptionsDlg(QWidget* parent)
    : QDialog(parent), timeoutEdit_(new CUpDownEdit(this)), threadEdit_(new CUpDownEdit(this)) {
    setObjectName("optionsDlg");
    setWindowTitle(tr("Options"));
    timeoutEdit_->setObjectName("timeoutEdit");
    threadEdit_->setObjectName("threadEdit");
    threadEdit_->setRange(0, 50);
    threadEdit_->SetArrowMinimum(1);
    timeoutEdit_->setRange(0, 120);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("cancelButton");
    connect(ok, &QPushButton::clicked, this, &COptionsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &COptionsDlg::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Timeout"), this), 0, 0);
    layout->addWidget(timeoutEdit_, 0, 1);
    layout->addWidget(ok, 0, 2);
    layout->addWidget(new QLabel(tr("Number of Thread"), this), 1, 0);
    layout->addWidget(threadEdit_, 1, 1);
    layout->addWidget(cancel, 1, 2);
}

int COptionsDlg::exec() {
    // The boxes show the members as the caller left them.
    threadEdit_->setValue(threadCount);
    timeoutEdit_->setValue(timeout);
    return QDialog::exec();
}

void COptionsDlg::accept() {
    // A box still being typed in (empty, say) settles first, on its last number.
    threadEdit_->interpretText();
    timeoutEdit_->interpretText();
    threadCount = threadEdit_->value();
    timeout = timeoutEdit_->value();
    QDialog::accept();
}

} // namespace quarrow
