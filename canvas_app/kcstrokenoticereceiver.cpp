#include "kcstrokenoticereceiver.h"

#include "kccanvasipctexts.h"
#include "kcipc.h"
#include "kcipcchannels.h"

KcStrokeNoticeReceiver::KcStrokeNoticeReceiver(IKcNetStrokeController* controller, const QString& folder, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_reader(folder)
    , m_ipc(new KcIPC(KcIpcChannels::Canvas, false, this))
{
    connect(m_ipc, &KcIPC::sigRecvInfo, this, &KcStrokeNoticeReceiver::sltRecvMsg, Qt::QueuedConnection);
}

void KcStrokeNoticeReceiver::sltRecvMsg(QString str)
{
    // The notice is a bare id; JSON carrying it is somebody else's message.
    if (str == QLatin1String(KcCanvasIpc::StrokeDataNotice))
        m_reader.replayInto(m_controller);
}
