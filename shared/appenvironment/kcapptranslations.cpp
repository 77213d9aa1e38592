/*
 * Loads and installs the program's and Qt's translations for a language; the "translationsDir"
 * search path must be set first.
 */
#include "kcapptranslations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

// installTranslator() takes no ownership, so both translators must live as long as they are
// installed.
KcAppTranslations::KcAppTranslations(const QString& appName)
    : m_appName(appName)
    , m_appTranslator(new QTranslator)
    , m_qtTranslator(new QTranslator)
{
}

QString KcAppTranslations::load(const QString& language)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty("language", language);

    QString code;
    QString appFile;
    QString qtFile;
    // Case is ignored, so "EN_us" also selects the fixed English names and returns "en"; "zh_CN"
    // gives qt_zh_CN.qm and returns "zh_CN".
    if (language.compare(QLatin1String("en_US"), Qt::CaseInsensitive) != 0) {
        code = language;
        appFile = QStringLiteral("translationsDir:/") + m_appName + QLatin1Char('_') + language + QStringLiteral(".qm");
        qtFile = QStringLiteral("translationsDir:/qt_") + language + QStringLiteral(".qm");
    } else {
        code = QStringLiteral("en");
        appFile = QStringLiteral("translationsDir:/") + m_appName + QStringLiteral("_en_US.qm");
        qtFile = QStringLiteral("translationsDir:/qt_en.qm");
    }
    // A failed load is only logged; the code is returned all the same.
    if (!m_appTranslator->load(appFile))
        qDebug() << "no translation" << appFile;
    if (!m_qtTranslator->load(qtFile))
        qDebug() << "no Qt translation" << qtFile;
    QCoreApplication::installTranslator(m_appTranslator);
    // Qt searches the latest installed translator first, so this one is asked before the
    // program's.
    QCoreApplication::installTranslator(m_qtTranslator);
    return code;
}
