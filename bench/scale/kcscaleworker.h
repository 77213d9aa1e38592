#pragma once

#include "kcscaletally.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QVector>

class KcScaleClassroom;

// One process of the load: hosts many classrooms on its one event loop (their IM clients and
// relays bring their own network threads), sends the load when told, and reports its tally.
class KcScaleWorker : public QObject
{
    Q_OBJECT
public:
    explicit KcScaleWorker(QObject* parent = nullptr);
    ~KcScaleWorker() override;

    // The set-up line from the coordinator; false (after printing the error line) when unusable.
    bool setUp(const QJsonObject& setup);
    // A command line from the coordinator ("go ...").
    void command(const QString& line);

private:
    struct Sender
    {
        KcScaleClassroom* classroom = nullptr;
        qint64 nextEventUs = 0;
        qint64 nextStrokeUs = 0;
    };

    void onClassroomReady();
    // Until ready: how far the classrooms got, for the coordinator's failure message.
    void printProgress();
    void tick();
    void finish();

    QList<KcScaleClassroom*> m_classrooms;
    QVector<Sender> m_senders;
    KcScaleTally m_tally;
    int m_ready = 0;
    qint64 m_eventPeriodUs = 0;
    qint64 m_strokePeriodUs = 0;
    qint64 m_endUs = 0;
    qint64 m_lastTickUs = 0;
    QTimer m_tick;
    QTimer m_progress;
    bool m_sending = false;
};
