/*
 * Builds the help as one HTML string from translated sections and a key table, then shows it in a
 * read-only browser above a Close button. Section and KeyTable escape every piece of translated
 * text before wrapping it in tags, so a translation containing "<" or "&" shows as text, not
 * markup. The constructor appends the sections in reading order and hands the whole string to the
 * browser once.
 */
#include "ui/HelpDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quarrow {
namespace {

// One section of the help: a heading and its paragraphs, already translated.
QString Section(const QString& heading, const QStringList& paragraphs) {
    QString html = QStringLiteral("<h3>%1</h3>").arg(heading.toHtmlEscaped());
    // An empty paragraph list yields the heading alone, which the Keys section relies on before
    // its table.
    for (const QString& paragraph : paragraphs)
        html += QStringLiteral("<p>%1</p>").arg(paragraph.toHtmlEscaped());
    return html;
}

// The keys, one row each.
QString KeyTable(const QList<std::pair<QString, QString>>& keys) {
    QString html = QStringLiteral("<table cellspacing=\"4\">");
    // Each pair becomes one row with the key in bold, e.g. {"F1", "This help"} gives
    // <tr><td><b>F1</b></td><td>This help</td></tr>.
    for (const auto& [key, meaning] : keys)
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(key.toHtmlEscaped(), meaning.toHtmlEscaped());
    return html + QStringLiteral("</table>");
}

} // namespace

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent), text_(new QTextBrowser(this)) {
    setObjectName("helpDialog");
    setWindowTitle(tr("Quarrow Help"));
    text_->setObjectName("helpText");
    // Clicking a link does not make the browser navigate away from the help text.
    text_->setOpenLinks(false);
    QString html;
    // The backslashes in the address-bar sentence are doubled in the C++ literal, so the user
    // reads \\server\share.
    html += Section(
        tr("Browsing"),
        {tr("The tree on the left holds the Desktop: Work Area with the drives, My Documents, "
            "Network Neighborhood with the servers found on the network, and All Network. The "
            "list on the right shows the children of the node selected in the tree."),
         tr("The address bar takes a local path, a network address such as //server/share/"
            "folder, \\\\server\\share or smb://server/share, or a name of the Desktop. A server "
            "that refuses a guest asks for a login, which the keyring can keep.")});
    html += Section(
        tr("Finding files"),
        {tr("Select any number of nodes in the tree and choose Edit > Find From (Ctrl+F): the "
            "names are matched by wildcards (*.txt) or by a regular expression. The results "
            "gather in the Output panel, under the folders that hold them; Disk Usage measures "
            "the first selected node the same way."),
         tr("The status bar says how each run ended and how many files it found; Skipped "
            "Places lists the folders it could not read. File > Save writes the full path of "
            "every file found.")});
    html += Section(tr("Acting on an item"),
                    {tr("The context menu of an item in the tree, the list or the Output panel "
                        "offers Open, Open Containing Folder, Copy Path and Copy Name. Items "
                        "can be dragged to other programs; network items go as smb:// "
                        "addresses.")});
    // Key names that are fixed shortcuts (F1, Ctrl+F) stay untranslated; names that are words
    // (Enter, Escape, Backspace) go through tr.
    html +=
        Section(tr("Keys"), {}) +
        KeyTable({{QStringLiteral("F1"), tr("This help")},
                  {QStringLiteral("Ctrl+F"), tr("Find From")},
                  {QStringLiteral("Ctrl+K"), tr("Search the names of the indexed places")},
                  {QStringLiteral("Ctrl+N"), tr("Erase the search result")},
                  {QStringLiteral("Ctrl+S"), tr("Save the search result")},
                  {QStringLiteral("F5"), tr("List the shown node again")},
                  {tr("Enter"), tr("Open the selected item")},
                  {tr("Backspace, Alt+Up"), tr("Go to the parent")},
                  {tr("Escape"), tr("Stop a listing under way; in the Output panel, hide it")}});
    html += Section(tr("More"), {tr("The manual page (man quarrow) describes the command line, "
                                    "the environment and the files the program uses.")});
    text_->setHtml(html);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it emits rejected; reject hides the dialog, which
    // is not modal.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    // A starting size in pixels; longer text scrolls inside the browser.
    resize(560, 520);
}

} // namespace quarrow
