/*
 * Ties each object's lifetime to its channel's hub: construction attaches, destruction detaches,
 * and received texts come back through deliver as a signal.
 */
#include "kcipc.h"

#include "kcipcchannelhub.h"

KcIPC::KcIPC(int channel, bool reserved, QObject* parent)
    : QObject(parent)
    , m_channel(channel)
{
    Q_UNUSED(reserved)
    KcIpcChannelHub::attach(this);
}

KcIPC::~KcIPC()
{
    KcIpcChannelHub::detach(this);
}

void KcIPC::sentInfo(const QString& text)
{
    KcIpcChannelHub::send(m_channel, text);
}

void KcIPC::deliver(const QString& text)
{
    emit sigRecvInfo(text);
}
