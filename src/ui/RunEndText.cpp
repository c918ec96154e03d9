/*
 * Composes the end-of-run sentence from a RunSummary: a disk-usage or a search wording, stopped or
 * complete, singular for exactly one file, with a suffix when places were skipped.
 */
#include "ui/RunEndText.h"

#include "resources/Formatting.h"
#include "session/QtText.h"
#include "ui/SkippedPlacesDialog.h"

#include <QCoreApplication>
#include <QLocale>

namespace quarrow {
namespace {

QString Count(uint64_t count) {
    // The default locale groups digits, e.g. 12345 becomes "12,345" in English.
    return QLocale().toString(static_cast<qulonglong>(count));
}

} // namespace

QString RunEndText(const RunSummary& run) {
    QString text;
    if (run.diskUsage) {
        const QString files =
            run.files == 1
                ? QCoreApplication::translate("RunEndText", "1 file")
                : QCoreApplication::translate("RunEndText", "%1 files").arg(Count(run.files));
        text =
            (run.stopped
                 ? QCoreApplication::translate("RunEndText", "Disk usage stopped \u2014 %1, %2")
                 : QCoreApplication::translate("RunEndText", "Disk usage complete \u2014 %1, %2"))
                .arg(files, ToQString(FormatSize(run.bytes)));
    } else {
        const QString found =
            run.files == 1
                ? QCoreApplication::translate("RunEndText", "1 file found")
                : QCoreApplication::translate("RunEndText", "%1 files found").arg(Count(run.files));
        text =
            (run.stopped ? QCoreApplication::translate("RunEndText", "Search stopped \u2014 %1")
                         : QCoreApplication::translate("RunEndText", "Search complete \u2014 %1"))
                .arg(found);
    }
    // E.g. "Search complete — 3 files found (2 folders could not be read)".
    if (run.skipped > 0)
        text += QStringLiteral(" (%1)").arg(SkippedPlacesDialog::CountText(run.skipped));
    return text;
}

} // namespace quarrow
