/*
 * Stands in for the services a canvas window is given and records what reaches them, so that a
 * test can compare the record with expected text. Property writes go into an action's list in call
 * order and triggers into a counter. Stroke batches arrive from another thread and are reduced to
 * a list of command types behind a mutex, while net events are kept whole. The remaining overrides
 * are mainly empty or answer a fixed value.
 */
#pragma once

#include <ikcaction.h>
#include <ikceventcenter.h>
#include <ikcnetcommandstransfor.h>

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QVariant>

// Recording stand-ins for the services the canvas windows are handed.
namespace CanvasTest {

// An action that counts its triggers and keeps every property set on it, in order.
class RecordingAction : public QAction, public IKcAction
{
    Q_OBJECT
    Q_INTERFACES(IKcAction)
    Q_PROPERTY(QVariant From READ from WRITE setFrom)
    Q_PROPERTY(QVariant Color READ color WRITE setColor)
    Q_PROPERTY(QVariant Width READ width WRITE setWidth)

public:
    explicit RecordingAction(const QString& id, QObject* parent = nullptr)
        : QAction(parent)
    {
        // ID is not a declared property, so Qt stores it as a dynamic one, and property("ID")
        // reads it back.
        setProperty("ID", id);
    }
    // Every write is kept, also one of the value the property already has.
    QVariant from() const { return m_from; }
    // A setProperty("From", ...) lands here too, through the WRITE accessor. With no comparison
    // against the old value, a choice sent twice shows up as two entries in sets.
    void setFrom(const QVariant& v) { m_from = v; sets << "From=" + v.toString(); }
    QVariant color() const { return m_color; }
    void setColor(const QVariant& v) { m_color = v; sets << "Color=" + v.toString(); }
    QVariant width() const { return m_width; }
    void setWidth(const QVariant& v) { m_width = v; sets << "Width=" + v.toString(); }
    QObject* getObject() override { return this; }
    QAction* getAction() override { return this; }
    void setID(const QString& id) override { setProperty("ID", id); }
    void setCanvas(IKcCanvas*) override {}
    void setPropertyInfo(const QJsonObject&) override {}
    QJsonObject propertyInfo() override { return {}; }
    // Both overloads raise the same counter, so a test sees how often the action ran but not which
    // form was called.
    void triggerAction(const QJsonObject&) override { ++triggers; }
    void triggerAction() override { ++triggers; }
    void bindingUI(IKcTestAutoUI*) override {}
    void unBindingUI(IKcTestAutoUI*) override {}
    bool isSucceed(QJsonObject&) override { return true; }
    void notifyErrorInfo(const QJsonObject&) override {}
    void notifySucceeInfo(const QJsonObject&) override {}
    void setScenario(IKcScenario*&) override {}
    void bingingStatisticsAction(IKcAction*) override {}

    int triggers = 0;
    QStringList sets; // "From=APP", "Color=#FF1000", "Width=10", ...

private:
    QVariant m_from;
    QVariant m_color;
    QVariant m_width;
};

// Keeps the stroke commands of every batch, from the batching thread.
class RecordingEventCenter : public QObject, public IKcEventCenter
{
public:
    QObject* getObject() override { return this; }
    void postStrokeCommand(const QJsonObject& batch) override
    {
        // The test thread reads the list through types() while batches arrive, so both sides take
        // the lock.
        QMutexLocker lock(&m_mutex);
        // Order is kept within a batch and from batch to batch. A batch without "cmdarr" gives an
        // empty array and adds nothing.
        for (const QJsonValue& command : batch.value("cmdarr").toArray())
            m_types << command.toObject().value("m_type").toString();
    }
    void setWebDataCommunite(IKcWebDataCommunite*) override {}
    // Only the pointer is kept, not ownership.
    void setNetStrokeController(IKcNetStrokeController* controller) override { strokeController = controller; }
    void requestHistoryData() override {}
    void requestWholeHistory() override {}
    void enterCourseRoom() override {}
    void exitCourseRoom() override {}
    IKcNetStrokeController* getNetStrokeController() override { return strokeController; }
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor*) override {}
    void setNetCanvasOpen(bool) override {}

    // The command types so far, space-separated.
    QString types()
    {
        // The joined text is a copy made under the lock: the entries D, M and U give "D M U".
        QMutexLocker lock(&m_mutex);
        return m_types.join(' ');
    }

    IKcNetStrokeController* strokeController = nullptr;

private:
    QMutex m_mutex;
    QStringList m_types;
};

class RecordingTransfer : public QObject, public IKcNetCommandsTransfor
{
public:
    bool reserved(void*) override { return true; }
    // Unlike the stroke list this one has no lock, so it suits events sent on the test's own
    // thread.
    void sendNetEvent(QJsonObject event) override { events << event; }
    void sendNetCommand(const QJsonObject&) override {}
    QObject* getObject() override { return this; }

    QList<QJsonObject> events;
};

} // namespace CanvasTest
