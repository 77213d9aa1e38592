#pragma once

#include "kcstrokesegmentreader.h"

#include <QObject>
#include <QString>

class IKcNetStrokeController;
class KcIPC;

// Listens on an IPC object of its own for the classroom program's stroke notice (the bare id
// only) and replays the records waiting in the stroke segment into the controller, in order.
class KcStrokeNoticeReceiver : public QObject
{
    Q_OBJECT

public:
    // folder: the runtime folder the classroom program's segment lives in.
    KcStrokeNoticeReceiver(IKcNetStrokeController* controller, const QString& folder, QObject* parent = nullptr);

private slots:
    void sltRecvMsg(QString str);

private:
    IKcNetStrokeController* m_controller;
    KcStrokeSegmentReader m_reader;
    KcIPC* m_ipc = nullptr;
};
