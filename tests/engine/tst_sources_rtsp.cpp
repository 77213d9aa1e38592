// An RTSP stream as the classroom's own video over the local RTC engine and a real RTSP server:
// black until the first picture, then the stream's picture in what is sent and in the local tile,
// the last picture repeated while the stream stalls, the disabled path for an address that cannot
// be reached, and the reader stopped and restarted with the network state.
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

#include <QTcpServer>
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
// The server's quadrants, left to right, top to bottom.
const QString kStreamLayout = QStringLiteral("white black red blue");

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
        tile.clear();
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
        switchTo(kTeacher, 1, m_server.url(mount));
        QVERIFY(QCoreApplication::instance()->property("videoSourceEnable").toBool());
        waitForStreamPicture();
        // The sending side follows the tile; on a loaded machine it may still send the black one.
        QSize sent;
        QTRY_COMPARE_WITH_TIMEOUT(streamLayout(m_control->lastLocalPicture(&sent), sent), kStreamLayout, kPictureWaitMs);
        QCOMPARE(sent, QSize(kWidth, kHeight));
    }

    void stalledStreamRepeatsTheLastPicture()
    {
        switchTo(kTeacher, 1, m_server.url(QStringLiteral("h264")));
        waitForStreamPicture();
        QSize sent;
        // The engine's sending side may lag the tile on a loaded machine: the stall starts once a
        // streamed picture has also been sent.
        QTRY_COMPARE_WITH_TIMEOUT(streamLayout(m_control->lastLocalPicture(&sent), sent), kStreamLayout,
                                  kPictureWaitMs);
        m_server.freeze();
        TileReceiver& tile = m_tile;
        tile.clear();
        QTest::qWait(1500);
        QCOMPARE(streamLayout(m_control->lastLocalPicture(&sent), sent), kStreamLayout);
        QVERIFY(!tile.normal.isEmpty());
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
        m_manager->setNetworkState(false);
        QVERIFY(!rtspSource()->reader()->isRunning());
        QVERIFY(QCoreApplication::instance()->property("externVideoStop").toBool());
        m_manager->setNetworkState(true);
        QVERIFY(rtspSource()->reader()->isRunning());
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
    // Waits for a streamed picture delivered after this call. The engine's last sent picture may
    // still be one of an earlier run, so the tile's flagged pictures are what count.
    void waitForStreamPicture()
    {
        m_tile.clear();
        QTRY_VERIFY_WITH_TIMEOUT(m_tile.normal.contains(true), kPictureWaitMs);
        QTRY_VERIFY(m_tile.normal.last());
        QTRY_COMPARE(streamLayout(m_tile.last, m_tile.lastSize), kStreamLayout);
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
