/*
 * Adds the stroke batch's event id to a copy of each command and sends the result as compact JSON
 * text.
 */
#include "kcipcstrokesender.h"

#include "kccanvasipctexts.h"
#include "kcipc.h"
#include "kcipcchannels.h"

#include <QJsonDocument>
#include <QJsonObject>

KcIpcStrokeSender::KcIpcStrokeSender(QObject* parent)
    : QObject(parent)
    , m_ipc(new KcIPC(KcIpcChannels::Canvas, false, this))
{
}

void KcIpcStrokeSender::postStrokeCommand(const QJsonObject& command)
{
    QJsonObject batch = command;
    // insert() replaces a value already stored under this key.
    batch.insert(QLatin1String(KcCanvasIpc::EventIdKey), QLatin1String(KcCanvasIpc::StrokeBatch));
    m_ipc->sentInfo(QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact)));
}
