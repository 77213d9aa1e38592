/*
 * Numbers each local stroke batch and wraps it with the room, sender and canvas size that the
 * application properties hold at the moment of sending, then passes it to the relay.
 */
#include "kcsendmanager.h"

#include "ikcwebdatacommunite.h"
#include "kceventcenterconstants.h"
#include "kcwhiteboardlog.h"

#include <QCoreApplication>
#include <QVariant>

using namespace KcEventCenterConstants;

namespace {

QVariant appProperty(const char* name)
{
    // Without an application object the invalid QVariant converts to an empty string or 0.
    return QCoreApplication::instance() ? QCoreApplication::instance()->property(name) : QVariant();
}

} // namespace

KcSendManager::KcSendManager(QObject* parent)
    : QObject(parent)
{
}

QJsonObject KcSendManager::buildEnvelope(const QJsonObject& strokeData, int localNum)
{
    // The room must stay a JSON string: KcReceiveManager reads it with toString(), which turns a
    // number into an empty string.
    return QJsonObject{{QLatin1String(KeyRoomId), appProperty(PropertyCourseId).toString()},
                       {QLatin1String(KeySenderUid), appProperty(PropertyUid).toInt()},
                       {QLatin1String(KeyLocalNum), localNum},
                       {QLatin1String(KeyCanvasWidth), appProperty(PropertyCanvasWidth).toDouble()},
                       {QLatin1String(KeyCanvasHeight), appProperty(PropertyCanvasHeight).toDouble()},
                       {QLatin1String(KeyStrokeData), strokeData}};
}

bool KcSendManager::sendStrokeData(const QJsonObject& strokeData, IKcWebDataCommunite* relay)
{
    if (!relay)
        return false;
    // A number is spent even if the relay refuses: after a refused 5 comes 6.
    ++m_counter;
    const QJsonObject envelope = buildEnvelope(strokeData, m_counter);
    // The receivers drop a batch without a canvas size; say why once per spell.
    const bool sizeKnown = envelope.value(QLatin1String(KeyCanvasWidth)).toDouble() > 0
                           && envelope.value(QLatin1String(KeyCanvasHeight)).toDouble() > 0;
    if (!sizeKnown && !m_warnedCanvasSize)
        qCWarning(lcWhiteboard) << "the canvas size is not known yet; the other classrooms will drop these strokes";
    // A known size rearms the warning, so widths 0, 0, 800, 0 warn twice.
    m_warnedCanvasSize = !sizeKnown;
    return relay->mSendDataToServer(envelope);
}
