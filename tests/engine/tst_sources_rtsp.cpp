// An RTSP stream as the classroom's own video over the local RTC engine and a real RTSP server:
// black until the first picture, then the stream's picture in what is sent and in the local tile,
// the last picture repeated while the stream stalls, the disabled path for an address that cannot
// be reached, the reader stopped and restarted with the network state, a switch to another
// stream showing none of the first one's pictures, and a source going while another streams.
// The engine and the tile live through all cases: each case counts only what it sent itself.
#include "kcrtspserver.h"
#include "kctestroots.h"

#include "quadrantnames.h"
#include "tilereceiver.h"

#include <ikcclassroommanager.h>
#include <ikcengine.h>
#include <ikcuser.h>
#include <ikcvideosourcemanager.h>
#include <kcenginefactory.h>
#include <kcsourcertsp.h>
#include <rtctestcontrol.h>
#include <videoframe.h>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

using kcrtc::RtcTestControl;

namespace {

const char kAppId[] = "0123456789abcdef0123456789abcdef";
const char kTeacher[] = "ID_VIDEO_SCENARIO_TEACHER";
const char kDesktop[] = "ID_VIDEO_SCENARIO_DESKTOP";
constexpr int kLocalUid = 20;
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kPictureWaitMs = 15000;
constexpr int kMuteWaitMs = 2500; // past the disabled path's 1500 ms
const char kMuteCall[] = "setParameters({\"rtc.video.mute_me\":true,\"che.video.local.send\":false})";
// The server's quadrants, left to right, top to bottom; the second stream's turned half a turn.
const QString kStreamLayout = QStringLiteral("white black red blue");
const QString kTurnedLayout = QStringLiteral("blue red black white");

QString streamLayout(const QByteArray& i420, const QSize& size)
{
    return quadrantNames(reinterpret_cast<const unsigned char*>(i420.constData()), size.width(), size.height(),
                         {{"white", 235, 128, 128}, {"black", 16, 128, 128}, {"red", 81, 90, 240}, {"blue", 41, 240, 110}});
}

} // namespace

class TestSourcesRtsp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_roots.isValid());
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        QCoreApplication* app = QCoreApplication::instance();
        app->setProperty("appID", QString::fromLatin1(kAppId));
        // A loaded machine may take the RTSP server longer than the default second to prepare.
        app->setProperty("rtspProbeTimeoutMs", 10000);
        app->setProperty("uid", QString::number(kLocalUid));
        app->setProperty("isHD", QStringLiteral("false"));
        m_manager = KcEngineFactory::createClassroomManager(nullptr);
        QVERIFY(m_manager);
        m_control.reset(new RtcTestControl(m_manager->getEngine()->getRtcEngine()));
        QVERIFY(m_control->isValid());
        IKcUser* local = m_manager->addUser(QJsonObject {{"uid", QString::number(kLocalUid)}}, true, true);
        QVERIFY(local);
        m_local = local->getObject();
        // One tile for the whole run: queued pictures always reach it.
        connect(m_local, SIGNAL(signalVideoFrame(KcFrameRef)), &m_tile, SLOT(slotFrame(KcFrameRef)));
        // Every case starts from the desktop source, as cleanup leaves it.
        switchTo(kDesktop, 2, QString());
    }

    void cleanup()
    {
        if (!m_server.isRunning())
            QVERIFY(m_server.start());
        m_server.thaw();
        m_manager->setNetworkState(true);
        switchTo(kDesktop, 2, QString());
    }

    void blackBeforeTheFirstPicture()
    {
        KcSourceRTSP source; // never started: nothing has been decoded for it
        source.setClassRoomManager(m_manager);
        TileReceiver& tile = m_tile;
        // The current source (the desktop) flags all its pictures: one without a flag is this one.
        tile.begin();
        QTRY_VERIFY(tile.isOpen());
        QByteArray bytes(kWidth * kHeight * 2, '\x55');
        VideoFrame frame;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.yStride = kWidth + 64;
        frame.uStride = frame.vStride = kWidth / 2 + 32;
        frame.yBuffer = reinterpret_cast<unsigned char*>(bytes.data());
        frame.uBuffer = frame.yBuffer + kWidth * kHeight;
        frame.vBuffer = frame.uBuffer + kWidth * kHeight / 4;
        frame.rotation = 90;
        source.deliverFrame(&frame);
        QCOMPARE(frame.yStride, kWidth);
        QCOMPARE(frame.uStride, kWidth / 2);
        QCOMPARE(frame.vStride, kWidth / 2);
        QCOMPARE(frame.rotation, 0);
        const QByteArray tight = bytes.left(kWidth * kHeight * 3 / 2);
        QCOMPARE(tight.left(kWidth * kHeight), QByteArray(kWidth * kHeight, '\x10'));
        QCOMPARE(tight.mid(kWidth * kHeight), QByteArray(kWidth * kHeight / 2, '\x80'));
        QTRY_VERIFY(tile.normal.contains(false)); // the only picture delivered without a flag
    }

    void streamPicture_data()
    {
        QTest::addColumn<QString>("mount");
        QTest::newRow("H.264, padded rows") << "h264";
        QTest::newRow("JPEG 4:2:2") << "jpeg";
    }

    void streamPicture()
    {
        QFETCH(QString, mount);
        QCoreApplication::instance()->setProperty("videoSourceEnable", false);
        switchTo(kTeacher, 1, m_server.url(mount));
        QVERIFY(QCoreApplication::instance()->property("videoSourceEnable").toBool());
        const quint64 sentBefore = m_control->localFrames();
        waitForStreamPicture();
        if (QTest::currentTestFailed())
            return;
        // The sending side follows the tile; on a loaded machine it may still send the black one.
        QSize sent;
        QTRY_COMPARE_WITH_TIMEOUT(sentLayoutSince(sentBefore, &sent), kStreamLayout, kPictureWaitMs);
        QCOMPARE(sent, QSize(kWidth, kHeight));
    }

    void stalledStreamRepeatsTheLastPicture()
    {
        switchTo(kTeacher, 1, m_server.url(QStringLiteral("h264")));
        const quint64 decodedBefore = rtspSource()->picturesDelivered();
        const quint64 sentBefore = m_control->localFrames();
        waitForStreamPicture();
        if (QTest::currentTestFailed())
            return;
        // The engine's sending side may lag the tile on a loaded machine: the stall starts once a
        // streamed picture of this run has also been sent.
        QTRY_COMPARE_WITH_TIMEOUT(sentLayoutSince(sentBefore), kStreamLayout, kPictureWaitMs);
        QVERIFY(rtspSource()->picturesDelivered() > decodedBefore);
        m_server.freeze();
        const quint64 frozenAt = m_control->localFrames();
        TileReceiver& tile = m_tile;
        tile.begin();
        QTest::qWait(1500);
        QTRY_COMPARE_WITH_TIMEOUT(sentLayoutSince(frozenAt), kStreamLayout, kPictureWaitMs);
        QTRY_VERIFY(!tile.normal.isEmpty());
        QVERIFY(!tile.normal.contains(false));
        QCOMPARE(streamLayout(tile.last, tile.lastSize), kStreamLayout);
    }

    void unreachableAddress()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("rtsp://127.0.0.1:%1/h264").arg(closed.serverPort());
        closed.close();
        RtcTestControl::clearCalls();
        QCoreApplication::instance()->setProperty("videoSourceEnable", true);
        switchTo(kTeacher, 1, url);
        QVERIFY(!rtspSource()->reader()->isRunning());
        QVERIFY(!QCoreApplication::instance()->property("videoSourceEnable").toBool());
        QVERIFY(!RtcTestControl::calls().contains(QLatin1String(kMuteCall)));
        QTRY_VERIFY_WITH_TIMEOUT(RtcTestControl::calls().contains(QLatin1String(kMuteCall)), kMuteWaitMs);
    }

    void networkStateStopsAndRestarts()
    {
        switchTo(kTeacher, 1, m_server.url(QStringLiteral("h264")));
        waitForStreamPicture();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!QCoreApplication::instance()->property("externVideoStop").toBool());
        m_manager->setNetworkState(false);
        QVERIFY(!rtspSource()->reader()->isRunning());
        QVERIFY(QCoreApplication::instance()->property("externVideoStop").toBool());
        m_manager->setNetworkState(true);
        QVERIFY(rtspSource()->reader()->isRunning());
        const quint64 decodedBefore = rtspSource()->picturesDelivered();
        waitForStreamPicture();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(rtspSource()->picturesDelivered() > decodedBefore, kPictureWaitMs);
    }

    // Stream A, then B: nothing flagged as streamed shows A once B starts, and nothing is flagged
    // before B's reader has decoded its first picture, even when A's report of its own first
    // picture still waits in the queue as B starts (a switch right after a start).
    void switchToAnotherStream()
    {
        switchTo(kTeacher, 1, m_server.url(QStringLiteral("h264")));
        waitForStreamPicture();
        if (QTest::currentTestFailed())
            return;
        switchTo(kDesktop, 2, QString());
        Rtsp* reader = rtspSource()->reader();
        // On the reader's thread. The reader reports on this signal before the one its source
        // takes, so the note reaches the tile ahead of any picture the report lets through.
        QAtomicInt reports;
        const QMetaObject::Connection watch = connect(
            reader, &Rtsp::signalVideoChangeAction, this,
            [this, &reports](VideoChangeAction) {
                reports.ref();
                QMetaObject::invokeMethod(&m_tile, [this] { m_tile.note(QStringLiteral("reported")); },
                                          Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        const auto unwatch = qScopeGuard([this, watch] {
            disconnect(watch);
            m_tile.namer = nullptr;
        });
        switchTo(kTeacher, 1, m_server.url(QStringLiteral("h264")));
        // A's report is queued; it stays there, unhandled, while B starts.
        QElapsedTimer clock;
        clock.start();
        while (reports.loadAcquire() == 0 && clock.elapsed() < kPictureWaitMs)
            QThread::msleep(10);
        QCOMPARE(reports.loadAcquire(), 1);
        switchTo(kTeacher, 1, m_server.url(QStringLiteral("h264-turned")));
        m_tile.namer = [](const QByteArray& i420, const QSize& size) { return streamLayout(i420, size); };
        m_tile.begin();
        const QString streamedB = QStringLiteral("streamed ") + kTurnedLayout;
        QTRY_VERIFY_WITH_TIMEOUT(m_tile.events.count(streamedB) >= 3, kPictureWaitMs);
        const QStringList events = m_tile.events;
        const int reported = events.indexOf(QStringLiteral("reported"));
        QVERIFY(reported >= 0);
        for (int i = 0; i < events.size(); ++i) {
            const QString& e = events.at(i);
            QVERIFY2(e != QStringLiteral("streamed ") + kStreamLayout,
                     qPrintable(QStringLiteral("picture %1 after the switch is the first stream's").arg(i)));
            QVERIFY2(i > reported || !e.startsWith(QLatin1String("streamed")),
                     qPrintable(QStringLiteral("\"%1\" before the new stream's first picture").arg(e)));
        }
        QSize sent;
        const quint64 sentBefore = m_control->localFrames();
        QTRY_COMPARE_WITH_TIMEOUT(sentLayoutSince(sentBefore, &sent), kTurnedLayout, kPictureWaitMs);
    }

    // The frame pool is the process's: a source that goes leaves it to the one that streams.
    void anotherSourceGoingLeavesThisOneStreaming()
    {
        switchTo(kTeacher, 1, m_server.url(QStringLiteral("h264")));
        waitForStreamPicture();
        if (QTest::currentTestFailed())
            return;
        {
            KcSourceRTSP other;
            other.setClassRoomManager(m_manager);
            other.setSourceInfo(m_server.url(QStringLiteral("jpeg")));
        }
        const quint64 decodedBefore = rtspSource()->picturesDelivered();
        QTRY_VERIFY_WITH_TIMEOUT(rtspSource()->picturesDelivered() >= decodedBefore + 5, kPictureWaitMs);
        waitForStreamPicture();
    }

    // Run under the sanitizers: the source started, stopped and switched while frames flow.
    void switchLoopsWhileFramesFlow()
    {
        for (int i = 0; i < 10; ++i) {
            switchTo(kTeacher, 1, m_server.url(i % 2 ? QStringLiteral("jpeg") : QStringLiteral("h264")));
            QTest::qWait(i % 3 == 0 ? 1500 : 50);
            switchTo(kDesktop, 2, QString());
            QTest::qWait(20);
        }
        QVERIFY(!rtspSource()->reader()->isRunning());
    }

    void cleanupTestCase()
    {
        disconnect(m_local, nullptr, &m_tile, nullptr);
        QTest::qWait(100); // pictures already queued still reach the tile
        m_server.stop();
    }

private:
    // Waits for a streamed picture sent after this call: pictures of earlier cases still queued
    // to the tile do not count. The caller returns when the test failed here.
    void waitForStreamPicture()
    {
        m_tile.begin();
        QTRY_VERIFY_WITH_TIMEOUT(m_tile.normal.contains(true), kPictureWaitMs);
        QTRY_VERIFY(m_tile.normal.last());
        QTRY_COMPARE(streamLayout(m_tile.last, m_tile.lastSize), kStreamLayout);
    }

    // The layout of the engine's last sent picture once it has sent one begun after it had sent
    // count pictures (localFrames() then); "none" before. The engine's last picture may be one
    // of an earlier case.
    QString sentLayoutSince(quint64 count, QSize* size = nullptr) const
    {
        // The picture in flight when count was taken may have been filled before.
        if (m_control->localFrames() < count + 2)
            return QStringLiteral("none");
        QSize sent;
        const QByteArray picture = m_control->lastLocalPicture(&sent);
        if (size)
            *size = sent;
        return streamLayout(picture, sent);
    }

    void switchTo(const char* scenario, int type, const QString& info)
    {
        IKcVideoSourceManager* sources = m_manager->getVideoSourceManager();
        sources->switchSource(QLatin1String(scenario), type, info);
        if (type == 1)
            m_rtsp = qobject_cast<KcSourceRTSP*>(sources->getCurrentSource()->getObject());
    }

    // The RTSP source: the source data keeps one per type.
    KcSourceRTSP* rtspSource() const { return m_rtsp; }

    KcTestRoots m_roots;
    KcRtspServer m_server;
    IKcClassRoomManager* m_manager = nullptr;
    QScopedPointer<RtcTestControl> m_control;
    QObject* m_local = nullptr;
    TileReceiver m_tile;
    KcSourceRTSP* m_rtsp = nullptr;
};

QTEST_GUILESS_MAIN(TestSourcesRtsp)
#include "tst_sources_rtsp.moc"
