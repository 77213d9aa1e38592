/*
 * A thread that keeps a plain pointer to its owner; it never deletes the owner, which must outlive
 * the run.
 */
#pragma once

#include "touchport_global.h"

#include <QThread>

class IDeviceCommonManager;

// The reader thread: runs its owner's TraceBufRead().
class TOUCHPORT_EXPORT QUsbThread : public QThread
{
    Q_OBJECT
public:
    explicit QUsbThread(IDeviceCommonManager* owner = nullptr);

    void setOwner(IDeviceCommonManager* owner);

protected:
    void run() override;

private:
    IDeviceCommonManager* m_owner;
};
