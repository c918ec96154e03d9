#include "ui/COptionsDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quarrow {

COptionsDlg::COptionsDlg(QWidget* parent)
    : QDialog(parent), timeoutEdit_(new UpDownEdit(this)), workerEdit_(new UpDownEdit(this)),
      nestingEdit_(new UpDownEdit(this)), listingEdit_(new UpDownEdit(this)),
      allocatedCheck_(new QCheckBox(tr("Disk Usage counts the space &allocated on disk"), this)) {
    setObjectName("optionsDlg");
    setWindowTitle(tr("Options"));
    timeoutEdit_->setObjectName("timeoutEdit");
    workerEdit_->setObjectName("workerEdit");
    allocatedCheck_->setObjectName("allocatedCheck");
    allocatedCheck_->setToolTip(tr("A sparse file then counts only what it holds; otherwise every "
                                   "file counts its apparent size"));
    workerEdit_->setRange(0, 50);
    workerEdit_->SetArrowMinimum(1);
    timeoutEdit_->setRange(0, 120);
    nestingEdit_->setObjectName("nestingEdit");
    listingEdit_->setObjectName("listingEdit");
    nestingEdit_->setRange(1, MaxLimit);
    listingEdit_->setRange(1, MaxLimit);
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
    layout->addWidget(new QLabel(tr("Number of threads"), this), 1, 0);
    layout->addWidget(workerEdit_, 1, 1);
    layout->addWidget(cancel, 1, 2);
    layout->addWidget(new QLabel(tr("Nesting limit (levels)"), this), 2, 0);
    layout->addWidget(nestingEdit_, 2, 1);
    layout->addWidget(new QLabel(tr("Listing limit (entries)"), this), 3, 0);
    layout->addWidget(listingEdit_, 3, 1);
    layout->addWidget(allocatedCheck_, 4, 0, 1, 2);
}

int COptionsDlg::exec() {
    // The boxes show the members as the caller left them.
    workerEdit_->setValue(workerCount);
    timeoutEdit_->setValue(timeout);
    nestingEdit_->setValue(nestingLimit);
    listingEdit_->setValue(listingLimit);
    allocatedCheck_->setChecked(allocatedSize);
    return QDialog::exec();
}

void COptionsDlg::accept() {
    // A box still being typed in (empty, say) settles first, on its last number.
    workerEdit_->interpretText();
    timeoutEdit_->interpretText();
    nestingEdit_->interpretText();
    listingEdit_->interpretText();
    workerCount = workerEdit_->value();
    timeout = timeoutEdit_->value();
    nestingLimit = nestingEdit_->value();
    listingLimit = listingEdit_->value();
    allocatedSize = allocatedCheck_->isChecked();
    QDialog::accept();
}

} // namespace quarrow
