// The booth camera as the classroom's own video over the local RTC engine and a synthetic camera:
// what the classroom sends and what its own tile shows in the listener and the speaker classroom,
// how often captured frames are converted, and the disabled path.
#include "kctestroots.h"

#include "quadrantnames.h"
#include "tilereceiver.h"

#include "../../booth/kcvideopackagequeue.h"

#include <ikcbooth.h>
#include <ikcclassroommanager.h>
#include <ikcengine.h>
#include <ikcuser.h>
#include <ikcvideosourcemanager.h>
#include <kcbooth.h>
#include <kcenginefactory.h>
#include <kcsourcevisualizer.h>
#include <kcsyntheticcameras.h>
#include <kctestcard.h>
#include <rtctestcontrol.h>
#include <rtctestpicture.h>

#include <QtTest>

#include <cstring>

using kcrtc::RtcTestControl;
using KcCapture::KcTestCard;
using KcCapture::KcYuv;

namespace {

const char kAppId[] = "0123456789abcdef0123456789abcdef";
const char kBooth[] = "ID_VIDEO_SCENARIO_BOOTH";
const char kDesktop[] = "ID_VIDEO_SCENARIO_DESKTOP";
const char kCamera[] = "booth-cam";   // streams the test card
const char kStillCamera[] = "still-cam"; // opened, but sends nothing: the test feeds the queue
constexpr int kLocalUid = 20;
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kMuteWaitMs = 2500; // past the disabled path's 1500 ms
const char kMuteCall[] = "setParameters({\"rtc.video.mute_me\":true,\"che.video.local.send\":false})";

// The test card's quadrant colours.
QString cardLayout(const unsigned char* i420, int width, int height)
{
    auto named = [](const char* name, KcYuv c) { return NamedColour {name, c.y, c.u, c.v}; };
    return quadrantNames(i420, width, height,
                         {named("red", KcTestCard::TopLeft), named("green", KcTestCard::TopRight),
                          named("blue", KcTestCard::BottomLeft), named("yellow", KcTestCard::BottomRight)});
}

QString cardLayout(const QByteArray& i420, const QSize& size)
{
    return cardLayout(reinterpret_cast<const unsigned char*>(i420.constData()), size.width(), size.height());
}

// A test card picture as a JPEG padded after its end to exactly length bytes.
QByteArray paddedCard(int frame, int length)
{
    QByteArray jpeg = KcTestCard::mjpg(kWidth, kHeight, frame);
    if (jpeg.size() < length)
        jpeg.append(QByteArray(length - jpeg.size(), '\0'));
    return jpeg;
}

// Whether the frame shows the counter of test card frame 1 (its last cell white) rather than 0.
bool showsFrameOne(const VideoFrame& frame)
{
    const QRect band = KcTestCard::counterRect(frame.width, frame.height);
    const int cell = band.width() / KcTestCard::CounterCells;
    const int x = band.left() + cell * (KcTestCard::CounterCells - 1) + cell / 2;
    return frame.yBuffer[band.center().y() * frame.yStride + x] > 128;
}

} // namespace

class TestSourcesBooth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_roots.isValid());
        KcCapture::KcSyntheticCameras::add(
            {kCamera, QStringLiteral("Booth"), {{KcCapture::FourCC_MJPG, 1280, 720, 30}}});
        KcCapture::KcSyntheticCameras::add(
            {kStillCamera, QStringLiteral("Still"), {{KcCapture::FourCC_MJPG, kWidth, kHeight, 30}}});
        KcCapture::KcSyntheticCameras::arm(kStillCamera, KcCapture::KcSyntheticFault::Stall);
        QCoreApplication* app = QCoreApplication::instance();
        app->setProperty("appID", QString::fromLatin1(kAppId));
        app->setProperty("uid", QString::number(kLocalUid));
        app->setProperty("isHD", QStringLiteral("false"));
        app->setProperty("isSpeaker", false);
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

    void init()
    {
        switchTo(kDesktop, 2, QString());
        // The desktop source leaves an earlier external source in place; each case starts without.
        m_manager->getCurrentEngine()->setExternalVideoSource(0, nullptr);
    }

    void cleanup()
    {
        switchTo(kDesktop, 2, QString());
        m_manager->rotateVisualizer(0);
        QCoreApplication::instance()->setProperty("isSpeaker", false);
    }

    void listenerSendsTheCard_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QString>("layout");
        QTest::newRow("upright") << 0 << "red green blue yellow";
        QTest::newRow("half turn") << 2 << "yellow blue green red";
    }

    void listenerSendsTheCard()
    {
        QFETCH(int, rotation);
        QFETCH(QString, layout);
        m_manager->rotateVisualizer(rotation);
        TileReceiver& tile = m_tile;
        tile.clear();
        switchTo(kBooth, 3, kCamera);
        QSize sent;
        QTRY_COMPARE_WITH_TIMEOUT(cardLayout(m_control->lastLocalPicture(&sent), sent), layout, 10000);
        QCOMPARE(sent, QSize(kWidth, kHeight));
        QCOMPARE(m_control->externalMode(), 2);
        // The tile shows what is sent, as a real picture.
        QTRY_COMPARE(cardLayout(tile.last, tile.lastSize), layout);
        QTRY_VERIFY(tile.normal.last());
    }

    void speakerSendsItsDesktop()
    {
        QCoreApplication::instance()->setProperty("isSpeaker", true);
        TileReceiver& tile = m_tile;
        tile.clear();
        switchTo(kBooth, 3, kCamera);
        QVERIFY(m_control->isScreenCapturing());
        QTRY_COMPARE_WITH_TIMEOUT(cardLayout(tile.last, tile.lastSize), QStringLiteral("red green blue yellow"), 10000);
        // Until the first conversion the tile is told there is no picture.
        QVERIFY(tile.hasPicture.contains(false));
        QTRY_VERIFY(tile.normal.last());

        // What is sent is the desktop capture's own picture, untouched.
        QSize size;
        const QByteArray sent = m_control->lastLocalPicture(&size);
        QVERIFY(!sent.isEmpty());
        kcrtc::RtcTestPicture desktop;
        desktop.reset(0, size.width(), size.height());
        desktop.setSequence(kcrtc::RtcTestPicture::sequenceOf(reinterpret_cast<const unsigned char*>(sent.constData())));
        QCOMPARE(size_t(sent.size()), desktop.size());
        QVERIFY(std::memcmp(sent.constData(), desktop.data(), desktop.size()) == 0);
    }

    void conversionThrottle_data()
    {
        QTest::addColumn<double>("ratio"); // length of the second frame against the first
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("converted");
        QTest::newRow("equal length at once") << 1.0 << 0 << false;
        QTest::newRow("equal length 600 ms later") << 1.0 << 600 << true;
        QTest::newRow("1 % shorter at once") << 0.99 << 0 << false;
        QTest::newRow("3 % shorter at once") << 0.97 << 0 << true;
        QTest::newRow("1 % longer at once") << 1.01 << 0 << true;
    }

    void conversionThrottle()
    {
        QFETCH(double, ratio);
        QFETCH(int, delayMs);
        QFETCH(bool, converted);
        IKcBooth* booth = IKcBooth::instance();
        QCOMPARE(booth->open(kStillCamera), 0);
        KcSourceVisualizer source; // not the current source: only this test feeds it
        source.setClassRoomManager(m_manager);
        const int length = KcTestCard::mjpg(kWidth, kHeight, 1).size() * 11 / 10;
        QByteArray picture(kWidth * kHeight * 3 / 2, '\0');
        VideoFrame frame;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.yStride = kWidth;
        frame.uStride = frame.vStride = kWidth / 2;
        frame.yBuffer = reinterpret_cast<unsigned char*>(picture.data());
        frame.uBuffer = frame.yBuffer + kWidth * kHeight;
        frame.vBuffer = frame.uBuffer + kWidth * kHeight / 4;

        auto* queue = kcbooth::KcVideoPackageQueue::instance();
        const QByteArray first = paddedCard(0, length);
        // Made before the first conversion: encoding it must not count towards the 500 ms.
        const QByteArray second = paddedCard(1, int(length * ratio));
        QVERIFY(queue->pushFrame(first.constData(), first.size()));
        source.deliverFrame(&frame);
        QVERIFY(!showsFrameOne(frame));
        QCOMPARE(cardLayout(frame.yBuffer, kWidth, kHeight), QStringLiteral("red green blue yellow"));

        QTest::qWait(delayMs);
        QVERIFY(queue->pushFrame(second.constData(), second.size()));
        picture.fill('\0');
        source.deliverFrame(&frame);
        QCOMPARE(showsFrameOne(frame), converted);
        // Converted or repeated, the frame carries a whole picture.
        QCOMPARE(cardLayout(frame.yBuffer, kWidth, kHeight), QStringLiteral("red green blue yellow"));
        booth->close();
    }

    void missingCamera()
    {
        TileReceiver& tile = m_tile;
        tile.clear();
        RtcTestControl::clearCalls();
        switchTo(kBooth, 3, QStringLiteral("no-such-camera"));
        QVERIFY(!QCoreApplication::instance()->property("videoSourceEnable").toBool());
        QCOMPARE(booth()->getState(), KcBooth::Idle);
        QTRY_VERIFY(tile.hasPicture.contains(false));
        QTRY_VERIFY_WITH_TIMEOUT(RtcTestControl::calls().contains(QLatin1String(kMuteCall)), kMuteWaitMs);
    }

    // A start or stop of a source cancels what its previous start left pending.
    void quickSwitchAway_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("camera");
        QTest::newRow("missing booth camera: not muted later") << 3 << "no-such-camera";
        QTest::newRow("booth camera: never opened") << 3 << kCamera;
        QTest::newRow("missing camera: not muted later") << 0 << "no-such-camera";
    }

    void quickSwitchAway()
    {
        QFETCH(int, type);
        QFETCH(QString, camera);
        switchTo(type == 3 ? kBooth : "ID_VIDEO_SCENARIO_TEACHER", type, camera);
        QTest::qWait(100);
        RtcTestControl::clearCalls();
        switchTo(kDesktop, 2, QString());
        QTest::qWait(kMuteWaitMs);
        QVERIFY(!RtcTestControl::calls().contains(QLatin1String(kMuteCall)));
        QCOMPARE(booth()->getState(), KcBooth::Idle);
    }

    // Run under the sanitizers: sources started, stopped and switched while frames flow.
    void switchLoopsWhileFramesFlow()
    {
        for (int i = 0; i < 12; ++i) {
            QCoreApplication::instance()->setProperty("isSpeaker", i % 4 >= 2);
            switchTo(kBooth, 3, kCamera);
            QTest::qWait(i % 3 == 0 ? 1200 : 60);
            switchTo(kDesktop, 2, QString());
            QTest::qWait(30);
        }
        QCOMPARE(booth()->getState(), KcBooth::Idle);
    }

    void cleanupTestCase()
    {
        disconnect(m_local, nullptr, &m_tile, nullptr);
        QTest::qWait(100); // pictures already queued still reach the tile
        KcCapture::KcSyntheticCameras::reset();
    }

private:
    void switchTo(const char* scenario, int type, const QString& info)
    {
        m_manager->getVideoSourceManager()->switchSource(QLatin1String(scenario), type, info);
    }

    static KcBooth* booth() { return qobject_cast<KcBooth*>(IKcBooth::instance()->getObject()); }

    KcTestRoots m_roots;
    IKcClassRoomManager* m_manager = nullptr;
    QScopedPointer<RtcTestControl> m_control;
    QObject* m_local = nullptr;
    TileReceiver m_tile;
};

QTEST_GUILESS_MAIN(TestSourcesBooth)
#include "tst_sources_booth.moc"
