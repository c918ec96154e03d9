#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;

namespace quarrow {

// The three options of the Find Files dialog.
struct FindOptions {
    bool regularExpression = false;
    bool matchCase = false;
    bool expandWhenFound = false;
};

// The Find Files dialog: the pattern, with the last 20 usable patterns in a drop-down list
// (settings section "RecentFind"), and three options whose boxes start as the caller gives
// them (the frame passes the ones last confirmed). Typing is never completed inline: matching
// recent patterns are offered in a popup. Find refuses an empty pattern or one the search
// could not compile, says why under the pattern and stays open; only a usable pattern goes
// into the recent list. After exec() returns Accepted the members hold what the user
// confirmed; a cancel changes nothing. User-interface thread only.
class CFindFilesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFindFilesDlg(QWidget* parent = nullptr, FindOptions options = {});

    QString findPattern;
    bool useRegularExpression = false;
    bool useMatchCase = false;
    bool expandWhenFound = false;

    [[nodiscard]] QComboBox* PatternCombo() const { return patternCombo_; }
    // Why the last Find was refused; empty when it was not.
    [[nodiscard]] QString PatternError() const;
    [[nodiscard]] FindOptions Options() const {
        return {useRegularExpression, useMatchCase, expandWhenFound};
    }

    void accept() override;

    // Why text cannot be searched for with these options, in words; empty when it can.
    [[nodiscard]] static QString PatternProblem(const QString& text, bool regularExpression,
                                                bool matchCase);

    static constexpr int RecentLimit = 20;

private:
    void ShowPatternError(const QString& text);

    QComboBox* patternCombo_;         // control 1003
    QCheckBox* regularExpressionBox_; // control 1002
    QCheckBox* expandWhenFoundBox_;   // control 1004
    QCheckBox* matchCaseBox_;         // control 1005
    QLabel* patternError_;            // why Find was refused, hidden until it is
};

} // namespace quarrow
