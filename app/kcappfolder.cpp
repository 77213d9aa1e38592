/*
 * Resolves the program folder from an override shared under a mutex, else from the application's
 * directory, which is asked for on each call and never stored here.
 */
#include "kcappfolder.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex s_mutex;
QString s_folder;

} // namespace

namespace KcAppFolder {

QString path()
{
    {
        QMutexLocker locker(&s_mutex);
        if (!s_folder.isEmpty())
            return s_folder;
    }
    // applicationDirPath() needs an application object.
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath();
}

void setPath(const QString& folder)
{
    QMutexLocker locker(&s_mutex);
    s_folder = folder;
}

QString versionIniPath()
{
    return path() + QStringLiteral("/version.ini");
}

} // namespace KcAppFolder
