#include "ui/COptionsDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quarrow {

COptionsDlg::COptionsDlg(QWidget* parent)
    : QDialog(parent), timeoutEdit_(new UpDownEdit(this)), workerEdit_(new UpDownEdit(this)) {
    setObjectName("optionsDlg");
    setWindowTitle(tr("Options"));
    timeoutEdit_->setObjectName("timeoutEdit");
    workerEdit_->setObjectName("workerEdit");
    workerEdit_->setRange(0, 50);
    workerEdit_->SetArrowMinimum(1);
    timeoutEdit_->setRange(0, 120);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("cancelButton");
    connect(ok, &QPushButton::clicked, this, &COptionsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &COptionsDlg::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Timeout (seconds)"), this), 0, 0);
    layout->addWidget(timeoutEdit_, 0, 1);
    layout->addWidget(ok, 0, 2);
    layout->addWidget(new QLabel(tr("Number of Thread"), this), 1, 0);
    layout->addWidget(workerEdit_, 1, 1);
    layout->addWidget(cancel, 1, 2);
}

int COptionsDlg::exec() {
    // The boxes show the members as the caller left them.
    workerEdit_->setValue(workerCount);
    timeoutEdit_->setValue(timeout);
    return QDialog::exec();
}

void COptionsDlg::accept() {
    // A box still being typed in (empty, say) settles first, on its last number.
    workerEdit_->interpretText();
    timeoutEdit_->interpretText();
    workerCount = workerEdit_->value();
    timeout = timeoutEdit_->value();
    QDialog::accept();
}

} // namespace quarrow
