// The engine's frame pool on its own: decoder layouts in, tight I420 out, drop-oldest, bounds.
#include "rtsppicture.h"

#include <kcvideopackagequeue.h>
#include <videodata.h>

#include <QtTest>

#include <memory>
#include <vector>

using kcengine::KcVideoPackageQueue;
using kcengine::VideoData;

namespace {

struct FrameDeleter
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

constexpr uchar kGuard = 0x5A;
constexpr int kGuardBytes = 64;

Quadrants uniform(int y)
{
    Quadrants q{};
    for (auto& c : q.yuv) {
        c[0] = y;
        c[1] = 128;
        c[2] = 128;
    }
    return q;
}

// Pops into a buffer of exactly the picture's size followed by guard bytes.
struct Popped
{
    bool ok = false;
    int written = 0;
    std::vector<uchar> bytes;
    bool guardIntact() const
    {
        for (size_t i = bytes.size() - kGuardBytes; i < bytes.size(); ++i)
            if (bytes[i] != kGuard)
                return false;
        return true;
    }
};

Popped pop(KcVideoPackageQueue& pool, int width, int height, int room = -1)
{
    Popped p;
    const int size = VideoData::i420Size(width, height);
    if (room < 0)
        room = size;
    p.bytes.assign(size_t(qMax(size, room)) + kGuardBytes, kGuard);
    int w = width, h = height, outSize = room;
    p.ok = pool.popFrame(w, h, p.bytes.data(), outSize);
    p.written = outSize;
    return p;
}

} // namespace

class TstRtspPool : public QObject
{
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
    void sizeChange();
    void dropsOldest();
    void emptyPool();
    void outputTooSmall();
};

void TstRtspPool::picture_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<int>("padding");
    QTest::addColumn<Quadrants>("source");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("margin");

    const QSize sd(854, 480), hd(1280, 720), full(1920, 1080), small(640, 360);
    QTest::newRow("yuv420p padded rows, same size") << int(AV_PIX_FMT_YUV420P) << sd << 42 << kLimitedQuadrants << sd << 0 << 0;
    // Full-range pictures keep their range, whichever layout they came in.
    QTest::newRow("yuvj420p tight, full range") << int(AV_PIX_FMT_YUVJ420P) << small << 0 << kFullQuadrants << small << 0 << 0;
    QTest::newRow("yuvj422p, same size") << int(AV_PIX_FMT_YUVJ422P) << hd << 32 << kFullQuadrants << hd << 2 << 4;
    QTest::newRow("yuvj422p, scaled") << int(AV_PIX_FMT_YUVJ422P) << hd << 0 << kFullQuadrants << small << 2 << 4;
    QTest::newRow("1920x1080 to 640x360") << int(AV_PIX_FMT_YUV420P) << full << 64 << kLimitedQuadrants << small << 2 << 4;
}

void TstRtspPool::picture()
{
    QFETCH(int, format);
    QFETCH(QSize, decoded);
    QFETCH(int, padding);
    QFETCH(Quadrants, source);
    QFETCH(QSize, wanted);
    QFETCH(int, tolerance);
    QFETCH(int, margin);

    KcVideoPackageQueue pool;
    pool.init(4);
    FramePtr frame(makeQuadrantFrame(AVPixelFormat(format), decoded.width(), decoded.height(), padding, source));
    QVERIFY(pool.pushFrame(frame.get(), format, decoded.width(), decoded.height()));

    const Popped out = pop(pool, wanted.width(), wanted.height());
    QVERIFY(out.ok);
    QCOMPARE(out.written, VideoData::i420Size(wanted.width(), wanted.height()));
    QVERIFY(out.guardIntact());
    const QString difference =
        compareQuadrants(out.bytes.data(), wanted.width(), wanted.height(), source, tolerance, margin);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TstRtspPool::sizeChange()
{
    // One slot, so each picture lands where the other size was.
    KcVideoPackageQueue pool;
    pool.init(1);
    const Quadrants second = uniform(100);
    FramePtr big(makeQuadrantFrame(AV_PIX_FMT_YUV420P, 854, 480, 10, kLimitedQuadrants));
    FramePtr small(makeQuadrantFrame(AV_PIX_FMT_YUV420P, 320, 240, 0, second));
    const struct
    {
        AVFrame* frame;
        QSize size;
        Quadrants expected;
    } steps[] = {{big.get(), {854, 480}, kLimitedQuadrants},
                 {small.get(), {320, 240}, second},
                 {big.get(), {854, 480}, kLimitedQuadrants}};
    for (const auto& step : steps) {
        QVERIFY(pool.pushFrame(step.frame, AV_PIX_FMT_YUV420P, step.size.width(), step.size.height()));
        const Popped out = pop(pool, step.size.width(), step.size.height());
        QVERIFY(out.ok);
        QVERIFY(out.guardIntact());
        const QString difference = compareQuadrants(out.bytes.data(), step.size.width(), step.size.height(), step.expected, 0, 0);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void TstRtspPool::dropsOldest()
{
    KcVideoPackageQueue pool;
    pool.init(4);
    for (int i = 1; i <= 5; ++i) {
        FramePtr frame(makeQuadrantFrame(AV_PIX_FMT_YUV420P, 64, 32, 0, uniform(20 * i)));
        QVERIFY(pool.pushFrame(frame.get(), AV_PIX_FMT_YUV420P, 64, 32));
    }
    for (int i = 2; i <= 5; ++i) {
        const Popped out = pop(pool, 64, 32);
        QVERIFY(out.ok);
        QCOMPARE(int(out.bytes[0]), 20 * i);
    }
    QVERIFY(!pop(pool, 64, 32).ok);
}

void TstRtspPool::emptyPool()
{
    KcVideoPackageQueue pool;
    FramePtr frame(makeQuadrantFrame(AV_PIX_FMT_YUV420P, 64, 32, 0, kLimitedQuadrants));
    QVERIFY(!pool.pushFrame(frame.get(), AV_PIX_FMT_YUV420P, 64, 32));
    const Popped out = pop(pool, 64, 32);
    QVERIFY(!out.ok);
    QVERIFY(out.guardIntact());
}

void TstRtspPool::outputTooSmall()
{
    KcVideoPackageQueue pool;
    pool.init(4);
    FramePtr frame(makeQuadrantFrame(AV_PIX_FMT_YUV420P, 1920, 1080, 0, kLimitedQuadrants));
    QVERIFY(pool.pushFrame(frame.get(), AV_PIX_FMT_YUV420P, 1920, 1080));
    const int room = VideoData::i420Size(1920, 1080) - 1;
    const Popped out = pop(pool, 1920, 1080, room);
    QVERIFY(!out.ok);
    for (uchar b : out.bytes)
        QCOMPARE(b, kGuard);
}

QTEST_GUILESS_MAIN(TstRtspPool)
#include "tst_rtsp_pool.moc"
