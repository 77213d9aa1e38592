/*
 * Works out scale, font size and the Environment folder, then registers search paths into it.
 * addSearchPaths() has to run before files are opened by prefixes such as "imageDir:".
 */
#include "kcappenvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

KcAppEnvironment::ScaleChoice KcAppEnvironment::scaleForWidth(int availableWidth)
{
    // Widths are tested from the largest down: 3840 gives 2.0 and 28 px, 1920 gives 1.0 and 14 px,
    // 1366 gives 0.8 and 11 px.
    if (availableWidth >= 3840)
        return {2.0, 28};
    if (availableWidth > 1366)
        return {1.0, 14};
    return {0.8, 11};
}

int KcAppEnvironment::primaryAvailableWidth()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().width();
    // Zero falls into the smallest class of scaleForWidth().
    return 0;
}

QString KcAppEnvironment::environmentFolder(const QString& appFolder)
{
    const QString local = QStringLiteral("./Environment/");
    // Resolved against the program's folder, not the working directory.
    if (QFileInfo(joinPath(appFolder, local)).isDir())
        return local;
    return QStringLiteral("../../Environment/");
}

QString KcAppEnvironment::joinPath(const QString& folder, const QString& relative)
{
    return QFileInfo(QDir(folder), relative).absoluteFilePath();
}

QString KcAppEnvironment::environmentPath(const QString& appFolder)
{
    return joinPath(appFolder, environmentFolder(appFolder));
}

void KcAppEnvironment::addSearchPaths(const QString& environmentPath)
{
    // Paths are appended, so a repeated call adds to the earlier ones.
    QDir::addSearchPath(QStringLiteral("envDir"), environmentPath);
    QDir::addSearchPath(QStringLiteral("imageDir"), joinPath(environmentPath, QStringLiteral("images")));
    QDir::addSearchPath(QStringLiteral("audioDir"), joinPath(environmentPath, QStringLiteral("audios")));
    QDir::addSearchPath(QStringLiteral("translationsDir"), joinPath(environmentPath, QStringLiteral("translations")));
}
