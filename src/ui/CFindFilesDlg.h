#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace quarrow {

// The Find Files dialog: the pattern, with the last 20 patterns in a drop-down list (settings
// section "RecentFind"), and three options whose boxes start cleared every time. After exec()
// returns Accepted the members hold what the user confirmed; a cancel changes nothing.
// User-interface thread only.
class CFindFilesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFindFilesDlg(QWidget* parent = nullptr);

    QString findPattern;
    bool useRegularExpression = false;
    bool useMatchCase = false;
    bool expandWhenFound = false;

    [[nodiscard]] QComboBox* PatternCombo() const { return patternCombo_; }

    void accept() override;

    static constexpr int RecentLimit = 20;

private:
    QComboBox* patternCombo_;         // control 1003
    QCheckBox* regularExpressionBox_; // control 1002
    QCheckBox* expandWhenFoundBox_;   // control 1004
    QCheckBox* matchCaseBox_;         // control 1005
};

} // namespace quarrow
