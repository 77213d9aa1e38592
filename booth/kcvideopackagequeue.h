#pragma once

#include "kcbooth_global.h"

#include <ikcvideodatalist.h>

#include <QMutex>
#include <QObject>

#include <deque>
#include <memory>

// In a namespace of its own: the engine library has a class of this name, and every symbol is
// exported, so one would silently replace the other.
namespace kcbooth {

// Carries captured samples from the capture thread to the engine's booth source: a few reusable
// buffers, the producer never waits, and when every buffer is filled the oldest sample is dropped.
// One lock covers both lists and every copy in and out.
class KCBOOTH_EXPORT KcVideoPackageQueue : public QObject, public IKcVideoDataList
{
    Q_OBJECT
    Q_INTERFACES(IKcVideoDataList)

public:
    // The booth's queue, created on first use and kept until the process ends.
    static KcVideoPackageQueue* instance();

    KcVideoPackageQueue();
    ~KcVideoPackageQueue() override;

    bool popVideoData(void* buffer, int* length) override;

    // A format was chosen: prepares the buffers (size bytes each) unless some exist already.
    void onFormatChanged(int size);
    // False while no buffer exists (before a format choice, after close).
    bool pushFrame(const void* data, int length);
    // Frees every buffer.
    void close();

private:
    struct Entry
    {
        std::unique_ptr<unsigned char[]> buffer;
        int length = 0;
        int capacity = 0;
    };

    std::deque<std::unique_ptr<Entry>> m_free;
    std::deque<std::unique_ptr<Entry>> m_filled; // oldest first
    QMutex m_mutex;
};

} // namespace kcbooth
