#include "ui/COptionsDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace quarrow {

CUpDownEdit::CUpDownEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

void CUpDownEdit::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void CUpDownEdit::SetValue(int value) {
    lineEdit()->setText(QString::number(value));
}

bool CUpDownEdit::Value(int& value) const {
    bool ok = false;
    const int parsed = lineEdit()->text().trimmed().toInt(&ok);
    if (ok)
        value = parsed;
    return ok;
}

void CUpDownEdit::stepBy(int steps) {
    int value = 0;
    if (!Value(value))
        value = minimum_;
    SetValue(std::clamp(value + steps, minimum_, maximum_));
}

QAbstractSpinBox::StepEnabled CUpDownEdit::stepEnabled() const {
    int value = 0;
    if (!Value(value))
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (value < maximum_)
        enabled |= StepUpEnabled;
    if (value > minimum_)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State CUpDownEdit::validate(QString& input, int&) const {
    for (const QChar c : input)
        if (!c.isDigit())
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

COptionsDlg::COptionsDlg(QWidget* parent)
    : QDialog(parent), timeoutEdit_(new CUpDownEdit(this)), threadEdit_(new CUpDownEdit(this)) {
    setObjectName("optionsDlg");
    setWindowTitle(QStringLiteral("Options"));
    timeoutEdit_->setObjectName("timeoutEdit");
    threadEdit_->setObjectName("threadEdit");
    threadEdit_->SetRange(1, 50);
    timeoutEdit_->SetRange(0, 120);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("cancelButton");
    connect(ok, &QPushButton::clicked, this, &COptionsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &COptionsDlg::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Timeout"), this), 0, 0);
    layout->addWidget(timeoutEdit_, 0, 1);
    layout->addWidget(ok, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Number of Thread"), this), 1, 0);
    layout->addWidget(threadEdit_, 1, 1);
    layout->addWidget(cancel, 1, 2);
}

int COptionsDlg::exec() {
    // The boxes show the members as the caller left them.
    threadEdit_->SetValue(threadCount);
    timeoutEdit_->SetValue(timeout);
    return QDialog::exec();
}

bool COptionsDlg::Exchange(CUpDownEdit* edit, int minimum, int maximum, int& value) {
    int typed = 0;
    QString problem;
    if (!edit->Value(typed))
        problem = QString::fromUtf8("Tapez un nombre entier.");
    else if (typed < minimum || typed > maximum)
        problem = QString::fromUtf8("Tapez un nombre entier compris entre %1 et %2.")
                      .arg(minimum)
                      .arg(maximum);
    if (problem.isEmpty()) {
        value = typed;
        return true;
    }
    edit->setFocus();
    edit->selectAll();
    QMessageBox::warning(this, QStringLiteral("Quarrow"), problem);
    return false;
}

void COptionsDlg::accept() {
    // The thread count is checked first; nothing is taken unless both pass.
    int threads = threadCount;
    int time = timeout;
    if (!Exchange(threadEdit_, 0, 50, threads) || !Exchange(timeoutEdit_, 0, 120, time))
        return;
    threadCount = threads;
    timeout = time;
    QDialog::accept();
}

} // namespace quarrow
