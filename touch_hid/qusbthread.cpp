/*
 * The thread calls its owner's TraceBufRead() once and ends when that returns.
 */
#include "qusbthread.h"

#include "idevicecommonmanager.h"

QUsbThread::QUsbThread(IDeviceCommonManager* owner)
    : m_owner(owner)
{
}

void QUsbThread::setOwner(IDeviceCommonManager* owner)
{
    m_owner = owner;
}

void QUsbThread::run()
{
    if (m_owner)
        m_owner->TraceBufRead();
}
