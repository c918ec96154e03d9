#include "ui/CFindFilesDlg.h"

#include "ui/ProfileSettings.h"
#include "ui/RecentList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quarrow {

CFindFilesDlg::CFindFilesDlg(QWidget* parent)
    : QDialog(parent), patternCombo_(new QComboBox(this)),
      regularExpressionBox_(new QCheckBox(QStringLiteral("Regular &expression"), this)),
      expandWhenFoundBox_(new QCheckBox(QStringLiteral("Expand result &when found"), this)),
      matchCaseBox_(new QCheckBox(QStringLiteral("Match &case"), this)) {
    setObjectName("findFilesDlg");
    setWindowTitle(QStringLiteral("Find Files"));
    patternCombo_->setObjectName("patternCombo");
    patternCombo_->setEditable(true);
    patternCombo_->setInsertPolicy(QComboBox::NoInsert);
    patternCombo_->setMinimumWidth(240);
    regularExpressionBox_->setObjectName("regularExpression");
    expandWhenFoundBox_->setObjectName("expandWhenFound");
    matchCaseBox_->setObjectName("matchCase");
    auto* label = new QLabel(QStringLiteral("&Find"), this);
    label->setBuddy(patternCombo_);
    auto* find = new QPushButton(QStringLiteral("Find"), this);
    find->setObjectName("findButton");
    find->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("cancelButton");
    connect(find, &QPushButton::clicked, this, &CFindFilesDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CFindFilesDlg::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(patternCombo_, 0, 1, 1, 2);
    layout->addWidget(find, 0, 3);
    layout->addWidget(cancel, 1, 3);
    layout->addWidget(regularExpressionBox_, 2, 0, 1, 2);
    layout->addWidget(matchCaseBox_, 2, 2);
    layout->addWidget(expandWhenFoundBox_, 3, 0, 1, 3);
    setTabOrder(patternCombo_, regularExpressionBox_);
    setTabOrder(regularExpressionBox_, expandWhenFoundBox_);
    setTabOrder(expandWhenFoundBox_, find);
    setTabOrder(find, cancel);
    setTabOrder(cancel, matchCaseBox_);

    // The members start cleared, and so do the boxes.
    regularExpressionBox_->setChecked(useRegularExpression);
    matchCaseBox_->setChecked(useMatchCase);
    expandWhenFoundBox_->setChecked(expandWhenFound);
    const std::unique_ptr<QSettings> settings = OpenProfile();
    patternCombo_->addItems(RecentList(*settings, "RecentFind", RecentLimit).NewestFirst());
    if (patternCombo_->count() > 0)
        patternCombo_->setCurrentIndex(0);
    else
        patternCombo_->setEditText(QString());
    patternCombo_->setFocus();
}

void CFindFilesDlg::accept() {
    findPattern = patternCombo_->currentText();
    {
        const std::unique_ptr<QSettings> settings = OpenProfile();
        RecentList(*settings, "RecentFind", RecentLimit).Add(findPattern);
    }
    useRegularExpression = regularExpressionBox_->isChecked();
    useMatchCase = matchCaseBox_->isChecked();
    expandWhenFound = expandWhenFoundBox_->isChecked();
    QDialog::accept();
}

} // namespace quarrow
