#pragma once

#include "resources/UiLanguage.h"

#include <QTranslator>

namespace quarrow {

// The translators of the desktop program: its own texts (built into the program) and Qt's
// stock texts (buttons, message boxes, spin boxes; Qt's translations folder). English needs
// none, its texts being the source texts. Install replaces what was installed before, and sets
// the language of sizes and the default locale (dates, numbers) too. One per application;
// user-interface thread only. Windows made before an Install keep their texts.
class UiTranslations {
public:
    UiTranslations() = default;
    ~UiTranslations();
    UiTranslations(const UiTranslations&) = delete;
    UiTranslations& operator=(const UiTranslations&) = delete;

    // Shows the program in language from now on; returns the language in force, which is
    // English when the program's own translation cannot be loaded (a warning says why). Qt's
    // stock texts stay English, with a warning, when Qt has no translation installed.
    UiLanguage Install(UiLanguage language);

private:
    void Remove();

    QTranslator program_;
    QTranslator qt_;
};

} // namespace quarrow
