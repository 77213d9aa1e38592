/*
 * Captures stroke commands in memory so a test can read back what the drawing modules sent; the
 * other event-centre calls do nothing, and the stroke controller getter returns null.
 */
#pragma once

#include "ikceventcenter.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

// An event centre that keeps every stroke command posted to it, in order.
class RecordingEventCenter : public QObject, public IKcEventCenter
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    void postStrokeCommand(const QJsonObject& command) override { posted.append(command); }
    void setWebDataCommunite(IKcWebDataCommunite*) override {}
    void setNetStrokeController(IKcNetStrokeController*) override {}
    void requestHistoryData() override {}
    void requestWholeHistory() override {}
    void enterCourseRoom() override {}
    void exitCourseRoom() override {}
    IKcNetStrokeController* getNetStrokeController() override { return nullptr; }
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor*) override {}
    void setNetCanvasOpen(bool) override {}

    // Oldest first and public, so a test can compare the list and clear it between steps.
    QList<QJsonObject> posted;
};
