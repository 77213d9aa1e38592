/*
 * Builds the school line from a user's JSON record and fits it to a pixel width; a missing or
 * non-string name counts as empty.
 */
#include "kcschooltext.h"

#include <QApplication>
#include <QFontMetrics>

QString KcSchoolText::compose(const QJsonObject& userInfo)
{
    const QString school = userInfo.value(QStringLiteral("defaultSchoolName")).toString();
    const QString room = userInfo.value(QStringLiteral("defaultClassRoomName")).toString();
    if (room.isEmpty())
        return school;
    // One arg() call fills all three places in a single pass, so a "%2" inside a school name stays
    // literal.
    return QStringLiteral("%1 %2 %3").arg(school, QStringLiteral("-"), room);
}

QString KcSchoolText::shown(const QJsonObject& userInfo, int width)
{
    const QString text = compose(userInfo);
    if (text.isEmpty())
        return QObject::tr("ID_SCHOOL_UNKNOWN");
    return QFontMetrics(QApplication::font()).elidedText(text, Qt::ElideRight, width);
}
