#include "kcstrokeidentity.h"

#include <QDateTime>
#include <QMutex>
#include <QRegularExpression>

#include <limits>

namespace KcStrokeIdentity {

QString strokeId(int uid, int oid)
{
    return QStringLiteral("V1:%1,%2").arg(uid).arg(oid);
}

bool parse(const QString& id, int* uid, int* oid)
{
    static const QRegularExpression pattern(QStringLiteral("^V(\\d+):(\\d+),(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(id);
    if (!match.hasMatch())
        return false;
    bool okUid = false;
    bool okOid = false;
    const int u = match.captured(2).toInt(&okUid);
    const int o = match.captured(3).toInt(&okOid);
    if (!okUid || !okOid)
        return false;
    *uid = u;
    *oid = o;
    return true;
}

int nextLocalOid()
{
    static QMutex mutex;
    // Tenths of a second: a person ends fewer than ten strokes a second, so a restart begins
    // above every number used before it.
    static qint64 last = (QDateTime::currentMSecsSinceEpoch() / 100) % std::numeric_limits<int>::max();
    QMutexLocker locker(&mutex);
    last = last % std::numeric_limits<int>::max() + 1;
    return static_cast<int>(last);
}

} // namespace KcStrokeIdentity
