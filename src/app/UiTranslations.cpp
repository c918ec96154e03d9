#include "app/UiTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <cstdlib>

namespace quarrow {
namespace {

Q_LOGGING_CATEGORY(translationLog, "quarrow.translations")

// The locale of the session's messages when it is one of language, so that a Canadian or Swiss
// French session keeps its own dates; otherwise the language's own. Either way its decimal
// separator is the one sizes are written with in that language (resources/Formatting), so that
// a size and a percentage side by side never differ.
QLocale LocaleFor(UiLanguage language) {
    const bool french = language == UiLanguage::French;
    const QLocale fallback = french ? QLocale(QLocale::French, QLocale::France)
                                    : QLocale(QLocale::English, QLocale::UnitedStates);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        const QLocale session(QString::fromLatin1(value).section(QLatin1Char('.'), 0, 0));
        const QLocale::Language wanted = french ? QLocale::French : QLocale::English;
        const QString separator = french ? QStringLiteral(",") : QStringLiteral(".");
        return session.language() == wanted && session.decimalPoint() == separator ? session
                                                                                   : fallback;
    }
    return fallback;
}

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
    QLocale::setDefault(LocaleFor(language));
    return language;
}

} // namespace quarrow
