/*
 * Compares dotted version numbers and builds the path of the driver file from the service's
 * configured path.
 */
#include "touchdriverversion.h"

#include "touchportconstants.h"

#include <QStringList>
#include <QVector>

namespace {

bool parseVersion(const QString& text, QVector<quint64>* fields)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const QString& part : trimmed.split(QLatin1Char('.'))) {
        bool ok = false;
        const quint64 value = part.trimmed().toULongLong(&ok);
        // One bad field rejects the whole text, so "1..2" fails; fields already appended are then
        // of no use to the caller.
        if (!ok)
            return false;
        fields->append(value);
    }
    return true;
}

} // namespace

bool TouchDriverVersion::isAtLeast(const QString& version, const QString& minimum)
{
    QVector<quint64> have;
    QVector<quint64> need;
    if (!parseVersion(version, &have) || !parseVersion(minimum, &need))
        return false;
    const int fields = qMax(have.size(), need.size());
    for (int i = 0; i < fields; ++i) {
        const quint64 a = i < have.size() ? have.at(i) : 0;
        const quint64 b = i < need.size() ? need.at(i) : 0;
        if (a != b)
            return a > b;
    }
    return true;
}

QString TouchDriverVersion::driverFilePath(const QString& configuredPath, const QString& systemRoot)
{
    // The length is cut before the prefix is removed, so the prefix counts towards the limit. With
    // C:\Windows as root, \SystemRoot\system32\a.sys becomes C:\Windows\system32\a.sys.
    QString path = configuredPath.left(touchport::MaxDriverPathChars);
    path.remove(touchport::SystemRootPrefix, Qt::CaseInsensitive);
    return systemRoot + QLatin1Char('\\') + path;
}
