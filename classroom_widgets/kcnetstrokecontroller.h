#pragma once

#include "ikcnetstrokecontroller.h"
#include "kceventcenterwrapper.h"
#include "kcfacet_global.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPair>
#include <QSet>
#include <QVector>

#include <functional>

class IKcCanvasItem;
class IKcModule;
class IKcPlugin;

// Replays the other classrooms' strokes point by point on the whiteboard canvas with one network
// pen module per open stroke, carries out the clear commands, and gives the frame's network
// modules the batching sender for the local strokes. Runs on the canvas's thread.
class KCFACET_EXPORT KcNetStrokeController : public QObject, public IKcNetStrokeController
{
    Q_OBJECT
    Q_INTERFACES(IKcNetStrokeController)

public:
    // The process's controller, created on first use and kept until the process ends.
    static IKcNetStrokeController* instance();

    explicit KcNetStrokeController(QObject* parent = nullptr);
    ~KcNetStrokeController() override;

    int initController(int uid, IKcFramePluginsController* plugins, IKcCanvas* canvas,
                       IKcEventCenter* eventCenter) override;
    QObject* getObject() override;
    int stopSending() override;
    int setNetDeleteOption(int option) override;
    void setSendEnabled(bool enabled) override;
    int recvStrokeData(QVector<QJsonObject> commands, bool history) override;
    void deleteAll() override;
    void deleteOthers(int uid) override;
    void deleteOwn(int uid) override;
    IKcCanvas* getCanvas() override;

    // The batching sender the frame's network modules report to.
    KcEventCenterWrapper* sender() { return &m_sender; }

public slots:
    void slotRecvStrokeData(QVector<QJsonObject> in_StrokeData, bool bHistory);
    void slotRecvStrokeData(QVector<QJsonObject> in_StrokeData);

private:
    using StrokeKey = QPair<int, int>;

    void dispatch(const QJsonObject& command, double widthScale, double heightScale);
    bool isWellFormed(const QString& type, const QJsonObject& command) const;
    IKcModule* replayModule(const QString& type, const StrokeKey& key);
    // Whether the current page held a stroke item of that author and number when the history
    // being replayed arrived.
    bool isShown(const StrokeKey& key);
    // true when the point ended the stroke.
    bool replayPoint(IKcModule* module, const QString& type, const QJsonObject& command, const QPointF& point,
                     const StrokeKey& key);
    void endStroke(const StrokeKey& key);
    // Live, a stroke's later commands can come before its "D" (a batch stored late is fetched
    // after the one stored next): they wait here for it. False when the stroke was begun before
    // (its later commands are late, not early) or it is a history, whose commands of shown
    // strokes are dropped on purpose.
    bool waitForStart(const StrokeKey& key, const QJsonObject& command, double widthScale, double heightScale);
    // After the stroke's "D": replays what waited for it.
    void replayWaiting(const StrokeKey& key);
    void forgetWaiting(const std::function<bool(const StrokeKey&)>& matches);
    void deleteStroke(int uid, int oid);
    // Drops the listed items from the drawing table and frees the half-drawn strokes that match.
    template<typename Match>
    void dropDrawnStrokes(const QList<IKcCanvasItem*>& onPage, Match matches);
    void clearByAuthor(int uid, bool others);
    void forgetCanvas(QObject* canvasObject);

    QMetaObject::Connection m_canvasWatch;
    bool m_initialised = false;
    IKcFramePluginsController* m_plugins = nullptr;
    IKcEventCenter* m_eventCenter = nullptr;
    IKcPlugin* m_strokes = nullptr;
    KcEventCenterWrapper m_sender;
    QMap<StrokeKey, IKcModule*> m_openStrokes;
    QMap<IKcCanvasItem*, StrokeKey> m_drawing;
    // Every stroke whose "D" was replayed here.
    QSet<StrokeKey> m_begun;
    // Commands of strokes whose "D" has not come yet, each with its batch's scale factors, oldest
    // stroke first.
    struct WaitingCommand
    {
        QJsonObject command;
        double widthScale = 0;
        double heightScale = 0;
    };
    QMap<StrokeKey, QVector<WaitingCommand>> m_waiting;
    QVector<StrokeKey> m_waitingOrder;
    // While a history is replayed: the strokes the page showed before it, read at its first "D".
    bool m_replayingHistory = false;
    bool m_shownStrokesRead = false;
    QSet<StrokeKey> m_shownStrokes;
};
