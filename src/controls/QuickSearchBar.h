#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;

namespace quarrow {

class QuickSearch;
struct QuickAnswer;

// The tool bar's search field: it searches the names of the indexed places as the user types
// (wildcards, where a plain text is looked for anywhere in the names, or a regular expression
// with its button down) and lists what it finds under
// the field, without a walk and without ever making the window wait (QuickSearch scans on a
// thread of its own; each keystroke replaces the search before it). A pattern that cannot be
// used is said under the field. Enter, or the field's run button, asks for the whole search
// of the pattern over the indexed places (runRequested), whose results go to the Output panel.
// User-interface thread only.
class QuickSearchBar : public QWidget {
    Q_OBJECT
public:
    // catalogFile: the catalog whose names are searched.
    explicit QuickSearchBar(const QString& catalogFile, QWidget* parent = nullptr);
    ~QuickSearchBar() override;

    [[nodiscard]] QLineEdit* Field() const { return field_; }
    [[nodiscard]] QToolButton* ExpressionButton() const { return expression_; }
    [[nodiscard]] QToolButton* RunButton() const { return run_; }
    // The list under the field, and the line above it that says how many were found or why
    // the pattern cannot be used.
    [[nodiscard]] QTreeWidget* Results() const { return results_; }
    [[nodiscard]] QLabel* Summary() const { return summary_; }
    [[nodiscard]] QFrame* Popup() const { return popup_; }
    // The indexed places the last answer searched.
    [[nodiscard]] const QStringList& Places() const { return places_; }
    // The pattern searched for what the field holds: a wildcard alternative without wildcards
    // stands for the names that hold it (*text*).
    [[nodiscard]] QString Pattern() const;

    // The most results listed; the summary gives the count of all.
    static constexpr int ListedLimit = 200;

Q_SIGNALS:
    void runRequested(const QString& pattern, bool regularExpression);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEdited();
    void Show(const QuickAnswer& answer);
    void RequestRun();
    void PlacePopup();

    QLineEdit* field_;
    QToolButton* expression_;
    QToolButton* run_;
    QFrame* popup_;
    QLabel* summary_;
    QTreeWidget* results_;
    QStringList places_;
    uint64_t latest_ = 0; // the search whose answer is awaited
    std::unique_ptr<QuickSearch> search_;
};

} // namespace quarrow
