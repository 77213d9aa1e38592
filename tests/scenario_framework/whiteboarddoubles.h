#pragma once

#include "ikccanvas.h"
#include "ikccanvaspage.h"
#include "ikceventcenter.h"
#include "ikcnetstrokecontroller.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

// The whiteboard as the clear actions reach it: an event centre that records the commands posted
// to it, its stroke controller, the controller's canvas and the canvas's current page. Each of
// them may be left out; every call lands in one shared log, in order.
class WhiteboardPageDouble : public IKcCanvasPage
{
public:
    void getItems(QList<IKcCanvasItem*>& out) override { out.clear(); }
    void addItem(IKcCanvasItem*, int) override {}
    void removeItems(QList<IKcCanvasItem*>) override {}
    QObject* scene() override { return nullptr; }
    void getPageJson(QJsonObject&) override {}
    void executeCommand(const QString&) override {}
};

class WhiteboardCanvasDouble : public IKcCanvas
{
public:
    IKcCanvasPage* currentPage() override { return page; }
    void initCanvasState(int, int) override {}
    QAbstractScrollArea* getView() override { return nullptr; }
    IKcCanvasPages* getPages() override { return nullptr; }
    IKcCanvasOptions* getCanvasOptions() override { return nullptr; }
    bool switchPage(IKcCanvasPage*, IKcCanvasPage*) override { return false; }
    void setCurrentPage(IKcCanvasPage*, int) override {}
    void setMatrix(const QMatrix&) override {}
    bool fitToRect(float, int, QRectF) override { return false; }
    void updateView() override {}
    QObject* getObject() override { return nullptr; }

    // Not owned. While it is null, currentPage() answers null, which is the case of a canvas
    // without a page.
    IKcCanvasPage* page = nullptr;
};

class StrokeControllerDouble : public QObject, public IKcNetStrokeController
{
    Q_OBJECT
    Q_INTERFACES(IKcNetStrokeController)

public:
    // The log must not be null, because the three delete calls append to it without a check.
    explicit StrokeControllerDouble(QStringList* log)
        : m_log(log)
    {
    }

    int initController(int, IKcFramePluginsController*, IKcCanvas*, IKcEventCenter*) override { return 0; }
    QObject* getObject() override { return this; }
    int stopSending() override { return 1; }
    int setNetDeleteOption(int) override { return 0; }
    void setSendEnabled(bool) override {}
    int recvStrokeData(QVector<QJsonObject>, bool) override { return 0; }
    void deleteAll() override { m_log->append(QStringLiteral("deleteAll()")); }
    // The uid becomes part of the entry, so a call with uid 7 is logged as "deleteOthers(7)" and a
    // test can check which user was named.
    void deleteOthers(int uid) override { m_log->append(QStringLiteral("deleteOthers(%1)").arg(uid)); }
    void deleteOwn(int uid) override { m_log->append(QStringLiteral("deleteOwn(%1)").arg(uid)); }
    IKcCanvas* getCanvas() override { return canvas; }

    IKcCanvas* canvas = nullptr;

private:
    QStringList* m_log;
};

class RecordingEventCenter : public QObject, public IKcEventCenter
{
    Q_OBJECT

public:
    explicit RecordingEventCenter(QStringList* log)
        : m_log(log)
    {
    }

    QObject* getObject() override { return this; }
    void postStrokeCommand(const QJsonObject& command) override
    {
        // The log gets only the name of the call and the command goes to posted, so with one
        // centre on the log the second "postStrokeCommand" entry belongs to posted.at(1).
        m_log->append(QStringLiteral("postStrokeCommand"));
        posted.append(command);
    }
    void setWebDataCommunite(IKcWebDataCommunite*) override {}
    void setNetStrokeController(IKcNetStrokeController*) override {}
    void requestHistoryData() override {}
    void requestWholeHistory() override {}
    void enterCourseRoom() override {}
    void exitCourseRoom() override {}
    IKcNetStrokeController* getNetStrokeController() override { return controller; }
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor*) override {}
    void setNetCanvasOpen(bool) override {}

    IKcNetStrokeController* controller = nullptr;
    QList<QJsonObject> posted;

private:
    QStringList* m_log;
};
