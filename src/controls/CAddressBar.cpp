#include "controls/CAddressBar.h"

#include "controls/CAddressCombo.h"
#include "ui/ProfileSettings.h"
#include "ui/RecentList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace quarrow {

CAddressBar::CAddressBar(QWidget* parent) : QWidget(parent), combo_(new CAddressCombo(this)) {
    setObjectName("addressBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 2);
    auto* label = new QLabel(tr("Address"), this);
    label->setBuddy(combo_);
    layout->addWidget(label);
    layout->addWidget(combo_, 1);

    const std::unique_ptr<QSettings> settings = OpenProfile();
    combo_->addItems(RecentList(*settings, "RecentPath", RecentLimit).NewestFirst());
    if (combo_->count() > 0)
        combo_->setCurrentIndex(0);
    combo_->setFocus();
    connect(combo_, &CAddressCombo::enterReleased, this, &CAddressBar::OnEnterReleased);
}

QString CAddressBar::Text() const {
    return combo_->currentText();
}

void CAddressBar::SetText(const QString& text) {
    combo_->setEditText(text);
}

void CAddressBar::SetBusy(bool busy) {
    busy_ = busy;
    for (QWidget* widget :
         {static_cast<QWidget*>(combo_), static_cast<QWidget*>(combo_->lineEdit())})
        if (busy)
            widget->setCursor(Qt::BusyCursor);
        else
            widget->unsetCursor();
}

void CAddressBar::OnEnterReleased() {
    const QString text = Text();
    {
        const std::unique_ptr<QSettings> settings = OpenProfile();
        RecentList(*settings, "RecentPath", RecentLimit).Add(text);
    }
    Q_EMIT addressEntered();
}

} // namespace quarrow
