#pragma once

#include "ikceventcenter.h"

#include <QObject>

class KcIPC;

// Where the batching sender hands this program's local strokes: each batch {"cmdarr": [...]} goes
// to the classroom program as compact {"cmdarr": [...], "eventid": "cmdarr"} over an IPC object
// of its own (called on the batching thread; sending is thread-safe). The event centre's other
// operations belong to the classroom program and do nothing here.
class KcIpcStrokeSender : public QObject, public IKcEventCenter
{
    Q_OBJECT

public:
    explicit KcIpcStrokeSender(QObject* parent = nullptr);

    QObject* getObject() override { return this; }
    void postStrokeCommand(const QJsonObject& command) override;
    void setWebDataCommunite(IKcWebDataCommunite*) override {}
    void setNetStrokeController(IKcNetStrokeController* controller) override { m_controller = controller; }
    void requestHistoryData() override {}
    void requestWholeHistory() override {}
    void enterCourseRoom() override {}
    void exitCourseRoom() override {}
    IKcNetStrokeController* getNetStrokeController() override { return m_controller; }
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor*) override {}
    void setNetCanvasOpen(bool) override {}

private:
    KcIPC* m_ipc = nullptr;
    IKcNetStrokeController* m_controller = nullptr;
};
