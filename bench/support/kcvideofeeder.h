#pragma once

#include <videoframe.h>

#include <QtGlobal>

#include <atomic>
#include <thread>
#include <vector>

class KcBaseVideoWidget;
class KcUser;

// An I420 picture's frame over planes held elsewhere, with tightly packed rows.
VideoFrame kcI420Frame(int width, int height, unsigned char* y, unsigned char* u, unsigned char* v);

// Hands a user one of its pictures every 1/fps s from a thread of its own, as the engine's video
// thread does, until destroyed. The frames' planes must outlive the feeder.
class KcVideoFeeder
{
public:
    KcVideoFeeder(KcUser* user, std::vector<VideoFrame> frames, int fps);
    ~KcVideoFeeder();
    KcVideoFeeder(const KcVideoFeeder&) = delete;
    KcVideoFeeder& operator=(const KcVideoFeeder&) = delete;

    long fed() const { return m_fed.load(); }

private:
    void run();

    KcUser* m_user;
    std::vector<VideoFrame> m_frames;
    int m_fps;
    std::atomic<bool> m_stop {false};
    std::atomic<long> m_fed {0};
    std::thread m_thread;
};

// Counts one video widget's compositions, and those that showed a picture it had not shown
// before (GUI thread): repaints of an old picture are not drawn pictures.
class KcDrawnCounter
{
public:
    explicit KcDrawnCounter(KcBaseVideoWidget* view);

    long drawn() const { return m_drawn; }
    long compositions() const { return m_compositions; }

private:
    quint64 m_shownUploads = 0;
    long m_drawn = 0;
    long m_compositions = 0;
};

// Runs the event loop for ms milliseconds.
void kcRunEventLoopFor(int ms);
