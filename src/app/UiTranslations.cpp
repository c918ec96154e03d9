#include "app/UiTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>

namespace quarrow {
namespace {

Q_LOGGING_CATEGORY(translationLog, "quarrow.translations")

} // namespace

UiTranslations::~UiTranslations() {
    Remove();
}

void UiTranslations::Remove() {
    QCoreApplication::removeTranslator(&program_);
    QCoreApplication::removeTranslator(&qt_);
}

UiLanguage UiTranslations::Install(UiLanguage language) {
    Remove();
    if (language != UiLanguage::English) {
        const QString code = QString::fromLatin1(LanguageCode(language));
        // Built into the program (qt_add_translations), so no install path is needed.
        if (program_.load(QStringLiteral(":/i18n/quarrow_") + code)) {
            QCoreApplication::installTranslator(&program_);
            const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
            if (qt_.load(QStringLiteral("qtbase_") + code, qtFolder))
                QCoreApplication::installTranslator(&qt_);
            else
                qCWarning(translationLog) << "Qt's own translation for" << code << "is not in"
                                          << qtFolder << "- its stock texts stay English";
        } else {
            qCWarning(translationLog)
                << "The translation for" << code << "cannot be loaded; the program stays English";
            language = UiLanguage::English;
        }
    }
    SetUiLanguage(language);
    return language;
}

} // namespace quarrow
