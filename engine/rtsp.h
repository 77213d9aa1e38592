#pragma once

#include "kcengine_global.h"

#include <QAtomicInteger>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QThread>

// State changes of an RTSP stream, reported by the reader to its source. Registered under the
// name "VideoChangeAction" so that it crosses threads in queued signals.
enum VideoChangeAction : int {
    VideoChangeDelivering = 4, // the first picture of a run was decoded
    VideoChangeOther = 7,      // also taken as delivering by the source
    VideoChangeEnded = 6,      // a read failed or the stream ended
    VideoChangeOpenFailed = 8, // no stream, no video stream, or no decoder
    VideoChangeNone = 9,       // nothing pending; never emitted
};
Q_DECLARE_METATYPE(VideoChangeAction)

// Reads an RTSP stream on its own thread: opens it over TCP, decodes the video and puts each
// picture into the engine's frame pool. A stop (requestInterruption) ends any blocking network
// call at once; a dead link ends with action 6 after the socket time-out.
class KCENGINE_EXPORT Rtsp : public QThread
{
    Q_OBJECT

public:
    explicit Rtsp(QObject* parent = nullptr);
    ~Rtsp() override;

    // Stores the address when it differs (then true); flag is kept.
    bool setUrl(const QString& url, const bool& flag);
    QString url() const;
    // The action emitted at the next first decoded picture (9: none).
    void setPendingAction(const VideoChangeAction& action);
    // The id that the next run's actions carry in signalRunAction. Actions cross threads queued,
    // so one of a run stopped meanwhile can arrive while a later run goes; the id tells them apart.
    void setRunId(quint64 id);
    // The socket time-out of each network wait, in microseconds (10 s unless set).
    void setSocketTimeoutUs(qint64 timeoutUs);

    // Requests the interruption and waits until the thread has ended.
    void stopReading();

    // The picture size of the stream last opened (1280 x 720 before any).
    int width() const { return m_width.loadRelaxed(); }
    int height() const { return m_height.loadRelaxed(); }

signals:
    void signalVideoChangeAction(VideoChangeAction action);
    // The same action with the id of the run that emitted it.
    void signalRunAction(quint64 run, VideoChangeAction action);
    void sigYuv(uchar* data, uint width, uint height);
    void signalStartTimer();

protected:
    void run() override;

private:
    void emitAction(quint64 run, VideoChangeAction action);

    mutable QMutex m_mutex; // guards the address, flag, pending action, run id and time-out
    QString m_url;
    bool m_flag = false;
    VideoChangeAction m_pendingAction = VideoChangeNone;
    quint64 m_runId = 0;
    qint64 m_socketTimeoutUs;
    QAtomicInteger<int> m_width;
    QAtomicInteger<int> m_height;
};
