#pragma once

#include "kcengine_global.h"
#include "kcsourcedisabled.h"
#include "rtsp.h"

#include <ikcvideosource.h>

#include <QObject>

#include <atomic>
#include <memory>

// An RTSP stream (an IP camera or a recorded-broadcast server) as the local video: its reader
// decodes into the frame pool, and every external frame is overwritten with the newest picture,
// scaled to the frame's size. Black until the first picture; the last one repeats while the
// stream stalls.
class KCENGINE_EXPORT KcSourceRTSP : public QObject, public IKcVideoSource
{
    Q_OBJECT
    Q_INTERFACES(IKcVideoSource)

public:
    explicit KcSourceRTSP(QObject* parent = nullptr);
    ~KcSourceRTSP() override;

    QObject* getObject() override;
    int getType() override;
    void setSourceInfo(QString info) override;
    QString getSourceInfo() override;
    void start() override;
    void stop() override;
    void deliverFrame(VideoFrame* frame) override;
    void setClassRoomManager(IKcClassRoomManager* manager) override;

    // The reader, for tests.
    Rtsp* reader() const { return m_reader.get(); }
    // Stream pictures put into frames so far, for tests: the last one repeated while the stream
    // stalls does not count.
    quint64 picturesDelivered() const { return m_deliveredCount.load(); }

private slots:
    void slotVideoChangeAction(quint64 run, VideoChangeAction action);

private:
    QString m_url;
    // Owned here, not by a Qt parent: it is stopped before it is deleted.
    std::unique_ptr<Rtsp> m_reader;
    std::unique_ptr<unsigned char[]> m_picture; // tight I420, the last picture taken from the pool
    std::atomic<bool> m_streaming {false};
    std::atomic<bool> m_delivered {false}; // a picture was delivered since the last start
    std::atomic<quint64> m_deliveredCount {0};
    quint64 m_runs = 0; // reader runs started
    quint64 m_run = 0;  // the run whose actions count; 0 while stopped
    IKcClassRoomManager* m_classroom = nullptr;
    KcSourceDisabled m_disabled {this};
};
