#pragma once

#include "kcappenvironment_global.h"

#include <QString>

class QTranslator;

// The program's translation and Qt's, loaded from "translationsDir:" by language and installed.
// The translators stay installed for the rest of the process.
class KCAPPENVIRONMENT_EXPORT KcAppTranslations
{
public:
    explicit KcAppTranslations(const QString& appName);

    // Sets the application property "language"; "en_US" loads "<app>_en_US.qm" and "qt_en.qm",
    // any other language "<app>_<language>.qm" and "qt_<language>.qm". A missing file is only
    // logged. Returns the language code the program reports ("en" for "en_US").
    QString load(const QString& language);

private:
    QString m_appName;
    QTranslator* m_appTranslator = nullptr;
    QTranslator* m_qtTranslator = nullptr;
};
