/*
 * Builds the About box as a grid. The 32-pixel application icon spans two rows on the left, the
 * text built from QUARROW_VERSION sits beside it, and a default OK button at the right accepts.
 * Show runs the box modally on the stack.
 */
#include "ui/AboutDialog.h"

#include "session/KindIcons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace quarrow {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("aboutBox");
    setWindowTitle(tr("About Quarrow"));
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(32, 32));
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    auto* text = new QLabel(tr("Quarrow version %1").arg(QStringLiteral(QUARROW_VERSION)), this);
    text->setObjectName("versionText");
    layout->addWidget(text, 0, 1);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("okButton");
    // As the default button, it also responds to Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
}

void AboutDialog::Show(QWidget* parent) {
    AboutDialog box(parent);
    box.exec();
}

} // namespace quarrow
