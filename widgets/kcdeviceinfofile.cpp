/*
 * Keeps the enrolment in one group of an INI file through QSettings, with filePath() as the one
 * place that decides where it lies. readDeviceId() and write() each open their own QSettings with
 * the same codec and group, so those must change together. write() goes in a fixed order: folder,
 * file, rights, keys, rights again.
 */
#include "kcdeviceinfofile.h"

#include "kcpaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const char kWindowsFolder[] = "C:/ProgramData/VaronClassDeviceInfo";
const char kFileName[] = "deviceInfo.ini";
const char kGroup[] = "deviceInfo";
const char kDeviceIdKey[] = "deviceId";
const char kPlatformKey[] = "managerPalt";

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

QString KcDeviceInfoFile::filePath()
{
    return KcPaths::mapWindowsPath(QString::fromLatin1(kWindowsFolder)) + QLatin1Char('/') + QLatin1String(kFileName);
}

bool KcDeviceInfoFile::exists()
{
    // A folder of that name does not count as an enrolment file.
    return QFileInfo(filePath()).isFile();
}

QString KcDeviceInfoFile::readDeviceId()
{
    QSettings ini(filePath(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup(QLatin1String(kGroup));
    return ini.value(QLatin1String(kDeviceIdKey), QString()).toString();
}

bool KcDeviceInfoFile::write(const QString& deviceId, const QString& platformName)
{
    const QString path = filePath();
    const QString folder = QFileInfo(path).absolutePath();
    // One level only: the program-data root itself must already be there.
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        qWarning() << "KcDeviceInfoFile: cannot create the folder" << folder;
        return false;
    }
    // The file holds the device id: create it owner-only before QSettings writes into it.
    QFile file(path);
    // Opening with WriteOnly truncates, so this runs only for a missing file; an existing one
    // keeps its other keys.
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly)) {
            qWarning() << "KcDeviceInfoFile: cannot create" << path << file.errorString();
            return false;
        }
        file.close();
    }
    QFile::setPermissions(path, OwnerOnly);
    {
        // The inner block destroys the QSettings object before the final rights are set, so it
        // cannot write the file again afterwards.
        QSettings ini(path, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.beginGroup(QLatin1String(kGroup));
        ini.setValue(QLatin1String(kDeviceIdKey), deviceId);
        ini.setValue(QLatin1String(kPlatformKey), platformName);
        ini.endGroup();
        // Forces the write now, so that status() reports its result.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            qWarning() << "KcDeviceInfoFile: cannot write" << path;
            return false;
        }
    }
    // QSettings replaces the file on sync; put the rights back on the new one.
    if (!QFile::setPermissions(path, OwnerOnly)) {
        qWarning() << "KcDeviceInfoFile: cannot restrict the rights of" << path;
        return false;
    }
    return true;
}
