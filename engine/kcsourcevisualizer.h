#pragma once

#include "kcengine_global.h"
#include "kckeptframe.h"
#include "kcsourcedisabled.h"

#include <ikcvideosource.h>
#include <visualizerstate.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>

// The booth (document) camera as the local video. The listener classroom sends the booth picture
// in place of the external source's black frames; the speaker classroom sends its desktop and
// only its own tile shows the booth picture. Captured frames are converted at most twice a second
// unless their length changes; in between the last picture is repeated.
class KCENGINE_EXPORT KcSourceVisualizer : public QObject, public IKcVideoSource
{
    Q_OBJECT
    Q_INTERFACES(IKcVideoSource)

public:
    explicit KcSourceVisualizer(QObject* parent = nullptr);
    ~KcSourceVisualizer() override;

    QObject* getObject() override;
    int getType() override;
    void setSourceInfo(QString info) override;
    QString getSourceInfo() override;
    void start() override;
    void stop() override;
    void deliverFrame(VideoFrame* frame) override;
    void setClassRoomManager(IKcClassRoomManager* manager) override;

private slots:
    void slotVideoSourceState(VisualizerState state);

private:
    // Capture thread, under m_keptLock.
    bool shouldConvert(bool got, std::uint32_t length) const;
    void convert(VideoFrame* frame, int length, bool speaker);
    void releaseKeptFrame();
    void openBooth();

    QString m_deviceId;
    std::unique_ptr<unsigned char[]> m_buffer; // one captured (compressed) frame
    QMutex m_keptLock;                         // the kept frame: capture thread against start and stop
    std::unique_ptr<KcKeptFrame> m_kept;
    QElapsedTimer m_sinceConversion; // capture thread only
    std::uint32_t m_lastLength = 0;  // capture thread only
    std::atomic<bool> m_streaming {false};
    bool m_running = false;
    IKcClassRoomManager* m_classroom = nullptr;
    KcSourceDisabled m_disabled {this};
    QTimer m_openTimer;
};
