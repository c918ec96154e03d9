/*
 * Asks for a file-name pattern and the search options, refuses a pattern that cannot compile, and
 * remembers the accepted ones. The constructor sets the check boxes from FindOptions and fills the
 * combo box from the RecentFind list, newest first. accept checks the text through PatternProblem.
 * A refused pattern shows its reason in patternError_ and keeps the dialog open. An accepted one
 * is added to the recent list, and the text and box states go into findPattern,
 * useRegularExpression, useMatchCase and expandWhenFound for the caller to read.
 */
#include "ui/CFindFilesDlg.h"

#include "search/FilePattern.h"
#include "session/FailureMessage.h"
#include "session/ProfileSettings.h"
#include "session/RecentList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quarrow {

CFindFilesDlg::CFindFilesDlg(QWidget* parent, FindOptions options)
    : QDialog(parent), useRegularExpression(options.regularExpression),
      useMatchCase(options.matchCase), expandWhenFound(options.expandWhenFound),
      patternCombo_(new QComboBox(this)),
      regularExpressionBox_(new QCheckBox(tr("Regular &expression"), this)),
      expandWhenFoundBox_(new QCheckBox(tr("Expand result &when found"), this)),
      matchCaseBox_(new QCheckBox(tr("Match &case"), this)), patternError_(new QLabel(this)) {
    setObjectName("findFilesDlg");
    setWindowTitle(tr("Find Files"));
    patternCombo_->setObjectName("patternCombo");
    patternCombo_->setEditable(true);
    // With NoInsert, Enter adds nothing to the list; only an accepted pattern is recorded, through
    // RecentList.
    patternCombo_->setInsertPolicy(QComboBox::NoInsert);
    patternCombo_->setMinimumWidth(240);
    // The combo box's own completer fills the field in as the user types and, ignoring case,
    // turns "*.TXT" into a listed "*.txt" on Enter: recent patterns are only offered.
    auto* completer = new QCompleter(patternCombo_->model(), patternCombo_);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    patternCombo_->setCompleter(completer);
    regularExpressionBox_->setObjectName("regularExpression");
    expandWhenFoundBox_->setObjectName("expandWhenFound");
    matchCaseBox_->setObjectName("matchCase");
    patternError_->setObjectName("patternError");
    patternError_->setWordWrap(true);
    patternError_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette warning = patternError_->palette();
    warning.setColor(QPalette::WindowText, Qt::darkRed);
    patternError_->setPalette(warning);
    // Stays hidden until accept refuses a pattern; PatternError treats a hidden label as no error.
    patternError_->hide();
    auto* label = new QLabel(tr("&Find"), this);
    label->setBuddy(patternCombo_);
    auto* find = new QPushButton(tr("Find"), this);
    find->setObjectName("findButton");
    find->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("cancelButton");
    connect(find, &QPushButton::clicked, this, &CFindFilesDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CFindFilesDlg::reject);
    // A refusal stands until the user changes what it was about.
    connect(patternCombo_, &QComboBox::editTextChanged, patternError_, &QLabel::hide);
    connect(regularExpressionBox_, &QCheckBox::toggled, patternError_, &QLabel::hide);
    connect(matchCaseBox_, &QCheckBox::toggled, patternError_, &QLabel::hide);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(patternCombo_, 0, 1, 1, 2);
    layout->addWidget(find, 0, 3);
    layout->addWidget(cancel, 1, 3);
    layout->addWidget(patternError_, 1, 1, 1, 2);
    layout->addWidget(regularExpressionBox_, 2, 0, 1, 2);
    layout->addWidget(matchCaseBox_, 2, 2);
    layout->addWidget(expandWhenFoundBox_, 3, 0, 1, 3);
    // The tab order differs from the grid: pattern, Regular expression, Expand, Find, Cancel, then
    // Match case.
    setTabOrder(patternCombo_, regularExpressionBox_);
    setTabOrder(regularExpressionBox_, expandWhenFoundBox_);
    setTabOrder(expandWhenFoundBox_, find);
    setTabOrder(find, cancel);
    setTabOrder(cancel, matchCaseBox_);

    regularExpressionBox_->setChecked(useRegularExpression);
    matchCaseBox_->setChecked(useMatchCase);
    expandWhenFoundBox_->setChecked(expandWhenFound);
    const std::unique_ptr<QSettings> settings = OpenProfile();
    // The store opened here lives only until the constructor returns; RecentList only reads from
    // it.
    patternCombo_->addItems(RecentList(*settings, "RecentFind", RecentLimit).NewestFirst());
    // The newest recent pattern is preselected; with none, the field starts empty.
    if (patternCombo_->count() > 0)
        patternCombo_->setCurrentIndex(0);
    else
        patternCombo_->setEditText(QString());
    patternCombo_->setFocus();
}

QString CFindFilesDlg::PatternError() const {
    // The label keeps its text after it is hidden, so visibility alone decides whether an error
    // stands.
    return patternError_->isHidden() ? QString() : patternError_->text();
}

QString CFindFilesDlg::PatternProblem(const QString& text, bool regularExpression, bool matchCase) {
    if (text.isEmpty())
        return tr("Type the names to find, for instance *.txt.");
    // The search compiles the pattern this same way before it starts.
    FilePattern pattern;
    std::string error;
    // The pattern goes in as UTF-8 via toStdString; on failure, error holds the reason, passed
    // through ShownMessage.
    if (!pattern.CompilePattern(text.toStdString(), regularExpression, matchCase, error))
        return tr("This pattern cannot be used: %1").arg(ShownMessage(error));
    return {};
}

void CFindFilesDlg::ShowPatternError(const QString& text) {
    patternError_->setText(text);
    patternError_->show();
    // A wrapped label's height depends on its width, which the dialog's minimum size does not
    // follow: grow the dialog until every line of the reason shows.
    layout()->activate();
    // totalHeightForWidth gives the height the grid needs at the current width, including the
    // wrapped label's extra lines; the dialog only grows, never shrinks.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
    // Focus and a full selection return to the pattern, so the next keystroke replaces it.
    patternCombo_->setFocus();
    patternCombo_->lineEdit()->selectAll();
}

void CFindFilesDlg::accept() {
    const QString text = patternCombo_->currentText();
    const QString problem =
        PatternProblem(text, regularExpressionBox_->isChecked(), matchCaseBox_->isChecked());
    // On refusal, no field changes and the dialog stays open.
    if (!problem.isEmpty()) {
        ShowPatternError(problem);
        return;
    }
    findPattern = text;
    {
        // The store has a scope of its own, so it is closed before the dialog finishes accepting.
        const std::unique_ptr<QSettings> settings = OpenProfile();
        RecentList(*settings, "RecentFind", RecentLimit).Add(findPattern);
    }
    // The options are copied only after a pattern passes, so a cancelled or refused dialog leaves
    // the values taken from FindOptions.
    useRegularExpression = regularExpressionBox_->isChecked();
    useMatchCase = matchCaseBox_->isChecked();
    expandWhenFound = expandWhenFoundBox_->isChecked();
    QDialog::accept();
}

} // namespace quarrow
