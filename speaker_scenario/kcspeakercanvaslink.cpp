/*
 * Finds, starts and messages the canvas program. Messages leave through the one KcIPC object made
 * in the constructor and owned by this link as its child. Starting is separate and static:
 * startProgram neither looks for a running copy nor uses the channel, so a caller that wants a
 * single copy asks isProgramRunning first.
 */
#include "kcspeakercanvaslink.h"

#include "kccanvasipctexts.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcscenarioactionsconstants.h"
#include "kcsiblingprocess.h"
#include "kcspeakerteachconstants.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

KcSpeakerCanvasLink::KcSpeakerCanvasLink(QObject* parent)
    : QObject(parent)
    , m_ipc(new KcIPC(KcIpcChannels::Canvas, false, this))
{
}

bool KcSpeakerCanvasLink::isProgramRunning()
{
    return KcSiblingProcess::find(QLatin1String(KcSpeakerTeach::CanvasProgram)) != 0;
}

int KcSpeakerCanvasLink::uid()
{
    // A property that is unset or not a number gives 0, since toInt() returns 0 on failure.
    return QCoreApplication::instance()->property(KcAppProperty::Uid).toString().toInt();
}

bool KcSpeakerCanvasLink::startProgram(const char* requestId)
{
    const QString program =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(KcSpeakerTeach::CanvasProgram);
    if (!QFileInfo(program).isExecutable()) {
        qWarning().noquote() << "speaker screen: canvas program" << program << "missing or not executable";
        return false;
    }
    // The request id comes first and the uid second, and the program folder becomes the working
    // directory.
    if (!QProcess::startDetached(program, {QLatin1String(requestId), QString::number(uid())},
                                 QCoreApplication::applicationDirPath())) {
        qWarning().noquote() << "speaker screen: canvas program" << program << "did not start";
        return false;
    }
    return true;
}

void KcSpeakerCanvasLink::send(const QString& text) const
{
    m_ipc->sentInfo(text);
}

void KcSpeakerCanvasLink::sendJson(const char* eventId, QJsonObject members) const
{
    // Inserted last, so the event id replaces any "eventid" already among the members.
    members.insert(QLatin1String(KcCanvasIpc::EventIdKey), QLatin1String(eventId));
    send(QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact)));
}
