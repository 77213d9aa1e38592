/*
 * Asks a canvas program's probe for its items in one request and groups the strokes' rectangles by
 * "uid,oid", so a stroke drawn twice has a count of two.
 */
#include "kccanvaspage.h"

#include "kcprobeclient.h"
#include "kcsoakconstants.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

bool KcCanvasPage::read(const KcProbeClient& probe)
{
    // A stroke item's "ID" ends in ":<uid>,<oid>".
    static const QRegularExpression strokeId(QStringLiteral(":(\\d+),(\\d+)$"));
    // Cleared before the request, so a failed read leaves an empty page and not the previous one.
    m_geometries.clear();
    m_total = 0;
    const QJsonObject answer = probe.ask(QJsonObject{{"cmd", "items"}, {"view", KcSoak::CanvasView}});
    if (!answer.value("items").isArray())
        return false;
    for (const QJsonValue& value : answer.value("items").toArray()) {
        const QJsonObject item = value.toObject();
        const QRegularExpressionMatch match = strokeId.match(item.value("ID").toString());
        if (!item.value("isStroke").toBool() || !match.hasMatch())
            continue;
        const QJsonObject g = item.value("geometry").toObject();
        // An ID ending in ":12,7" gives the key "12,7"; a second such item adds its rectangle to
        // the same list.
        m_geometries[match.captured(1) + QLatin1Char(',') + match.captured(2)].append(
                QRectF(g.value("x").toDouble(), g.value("y").toDouble(), g.value("width").toDouble(), g.value("height").toDouble()));
        ++m_total;
    }
    return true;
}
