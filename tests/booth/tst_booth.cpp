// The booth camera on the synthetic capture back end: result codes, the chosen format, the
// capture state it reports, and conversion while another thread reopens the camera.
#include "testcardpicture.h"

#include <ikcvideodatalist.h>
#include <kcbooth.h>
#include <kcsyntheticcameras.h>
#include <kctestcard.h>

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using KcCapture::Capability;
using KcCapture::FourCC_MJPG;
using KcCapture::FourCC_YUY2;
using KcCapture::KcSyntheticCameras;
using KcCapture::KcSyntheticFault;

// Lets a data column hold a capability list. The macro specialises a Qt template, so it stands at
// global scope and ahead of its first use.
Q_DECLARE_METATYPE(QList<Capability>)

namespace {

const QString kCamera = QStringLiteral("synthetic-booth");
const QString kOtherCamera = QStringLiteral("synthetic-other");
// A single entry, so cases that don't care about the format leave nothing to choose.
const QList<Capability> kVga {{FourCC_MJPG, 640, 480, 30}};

void addCamera(const QString& id, const QList<Capability>& capabilities = kVga)
{
    KcSyntheticCameras::add({id, QStringLiteral("Booth ") + id, capabilities});
}


QByteArray popSample(IKcVideoDataList* queue)
{
    // Room for 4194304 bytes, more than an uncompressed 1920x1080 YUY2 picture (4147200). The
    // length goes in as capacity and comes back as the size of the sample.
    QByteArray buffer(1 << 22, 0);
    int length = buffer.size();
    if (!queue->popVideoData(buffer.data(), &length))
        return QByteArray();
    return buffer.left(length);
}

// The next sample the camera delivers, or empty after a few seconds.
QByteArray waitSample(IKcVideoDataList* queue)
{
    // qWait() keeps the event loop running, so state reports queued by the capture thread are
    // delivered during the wait as well.
    QDeadlineTimer deadline(5000);
    QByteArray sample;
    while ((sample = popSample(queue)).isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    return sample;
}

} // namespace

// The booth's capture states as a receiver in the GUI thread gets them (queued from the capture
// thread, as the engine's booth source receives them).
class StateRecorder : public QObject
{
    Q_OBJECT

public:
    StateRecorder()
    {
        // The signature text must match the declared signal, otherwise connecting fails at run
        // time with no more than a warning. The connection type is automatic: a signal from the
        // capture thread waits for the event loop, one emitted in this thread arrives at once.
        connect(IKcBooth::instance()->getObject(), SIGNAL(signalVideoSourceState(VisualizerState)), this,
                SLOT(record(VisualizerState)));
    }
    // In order of arrival, as plain numbers: the cases expect 1 for the first sample of a run, 2
    // for a stop and 3 for an error.
    QList<int> states;

private slots:
    void record(VisualizerState state) { states << int(state); }
};

// Apart from beforeOpen(), the cases share the one booth instance, so whatever a case leaves
// behind has to be undone in cleanup().
class TestBooth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void beforeOpen();
    void openResult_data();
    void openResult();
    void openTwiceReplacesCamera();
    void capFormat_data();
    void capFormat();
    void stateOncePerStart();
    void deviceLossReportsError();
    void closeWhileRunningFreesQueue();
    void samplesConvertToCard();
    void convertWhileReopening();

private:
    IKcBooth* booth() const { return IKcBooth::instance(); }
    // Stays empty, so a search for devices in it finds none.
    QTemporaryDir m_noV4l2;
};

void TestBooth::initTestCase()
{
    QVERIFY(m_noV4l2.isValid());
    // Only the synthetic cameras of each case: no real camera, none from the environment.
    qputenv("KC_V4L2_DIR", m_noV4l2.path().toLocal8Bit());
    qunsetenv(KcSyntheticCameras::EnvironmentVariable);
}

// Runs after each case and data row, failed ones included. The booth is closed before the
// synthetic cameras are removed, and the rotation goes back to 0 so that no case begins with the
// turn another one set.
void TestBooth::cleanup()
{
    booth()->close();
    booth()->rotate(0);
    KcSyntheticCameras::reset();
}

void TestBooth::beforeOpen()
{
    // A booth of its own, because the shared instance may already have been opened by another
    // case.
    KcBooth fresh;
    QJsonObject format;
    QCOMPARE(fresh.getCapFormat(format), -1);
    TestCardPicture picture(64, 48);
    KcVideoFrame frame = picture.frame();
    const QByteArray jpeg = KcCapture::KcTestCard::mjpg(64, 48, 0);
    // The JPEG itself is good; the refusal comes from the format that was never chosen.
    QCOMPARE(fresh.convert(jpeg.constData(), jpeg.size(), frame), -1);
    QCOMPARE(fresh.startPreview(), -1);
    // 1 says that nothing was running, which is kept apart from the negative error codes.
    QCOMPARE(fresh.stopPreview(), 1);
    QCOMPARE(fresh.setCapFormat(QJsonObject()), -2);
}

void TestBooth::openResult_data()
{
    QTest::addColumn<bool>("cameraPresent");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("fault"); // a KcSyntheticFault, or -1
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("state");
    // State 3 is expected just where a listed camera fails to open or to take the format. With no
    // camera or an unknown path, open() answers with its code alone.
    QTest::addColumn<QList<int>>("reported");

    QTest::newRow("no camera at all") << false << kCamera << -1 << -2 << int(KcBooth::SetUp) << QList<int> {};
    QTest::newRow("unknown path") << true << "no-such-camera" << -1 << -5 << int(KcBooth::SetUp) << QList<int> {};
    QTest::newRow("open refused") << true << kCamera << int(KcSyntheticFault::OpenRefused) << -10
                                  << int(KcBooth::SetUp) << QList<int> {3};
    QTest::newRow("format refused") << true << kCamera << int(KcSyntheticFault::FormatRefused) << -12
                                    << int(KcBooth::SetUp) << QList<int> {3};
    QTest::newRow("opened") << true << kCamera << -1 << 0 << int(KcBooth::Ready) << QList<int> {};
}

void TestBooth::openResult()
{
    QFETCH(bool, cameraPresent);
    QFETCH(QString, path);
    QFETCH(int, fault);
    QFETCH(int, result);
    QFETCH(int, state);
    QFETCH(QList<int>, reported);

    if (cameraPresent)
        addCamera(kCamera);
    if (fault >= 0)
        KcSyntheticCameras::arm(kCamera, KcSyntheticFault(fault));
    // Connected before open(), since the error is reported during that call.
    StateRecorder recorder;

    QCOMPARE(booth()->open(path), result);
    QCOMPARE(int(static_cast<KcBooth*>(booth())->getState()), state);
    // Compared without waiting: the report has to be there when open() returns.
    QCOMPARE(recorder.states, reported);
    // Also 1 after a successful open, because opening does not start the capture.
    QCOMPARE(booth()->stopPreview(), 1);
    if (result != 0)
        QCOMPARE(booth()->startPreview(), -1);
}

void TestBooth::openTwiceReplacesCamera()
{
    addCamera(kCamera);
    addCamera(kOtherCamera, {{FourCC_YUY2, 320, 240, 30}});
    QCOMPARE(booth()->open(kCamera), 0);
    QCOMPARE(booth()->startPreview(), 0);
    StateRecorder recorder;

    QCOMPARE(booth()->open(kOtherCamera), 0);
    // This test runs no event loop in between, so a queued 1 from the first camera cannot get
    // ahead of the 2. value(0) yields 0 for an empty list, which turns a missing report into a
    // failed comparison instead of a crash.
    QCOMPARE(recorder.states.value(0), 2); // the running camera was stopped first
    QVERIFY(!booth()->isRunning());
    QJsonObject format;
    QCOMPARE(booth()->getCapFormat(format), 0);
    // JSON numbers are read back as double, which holds a 32-bit code exactly.
    QCOMPARE(qint64(format.value("format").toDouble()), qint64(FourCC_YUY2));
    QCOMPARE(booth()->startPreview(), 0);
}

void TestBooth::capFormat_data()
{
    QTest::addColumn<QList<Capability>>("capabilities");
    QTest::addColumn<QJsonObject>("format");

    // The YUY2 entry is wider and listed first, yet MJPG has to be chosen.
    QTest::newRow("MJPG") << QList<Capability> {{FourCC_YUY2, 1920, 1080, 5}, {FourCC_MJPG, 1280, 720, 30}}
                          << QJsonObject {{"width", 1280}, {"height", 720}, {"fps", 30.0},
                                          {"format", qint64(FourCC_MJPG)}};
    QTest::newRow("YUY2") << QList<Capability> {{FourCC_YUY2, 640, 480, 15}}
                          << QJsonObject {{"width", 640}, {"height", 480}, {"fps", 15.0},
                                          {"format", qint64(FourCC_YUY2)}};
}

void TestBooth::capFormat()
{
    QFETCH(QList<Capability>, capabilities);
    QFETCH(QJsonObject, format);
    addCamera(kCamera, capabilities);
    QCOMPARE(booth()->open(kCamera), 0);
    booth()->close();
    QJsonObject got;
    QCOMPARE(booth()->getCapFormat(got), 0); // the chosen format outlives close
    // Compares whole objects, so a surplus key fails as well as a wrong value.
    QCOMPARE(got, format);
}

void TestBooth::stateOncePerStart()
{
    addCamera(kCamera);
    QCOMPARE(booth()->open(kCamera), 0);
    StateRecorder recorder;
    IKcVideoDataList* queue = booth()->getIKcVideoDataList();

    QList<int> expected;
    // The second run shows that the report is armed again by each start: the list grows from 1, 2
    // to 1, 2, 1, 2.
    for (int run = 0; run < 2; ++run) {
        // Without this, old samples could satisfy the waits below although the new run delivers
        // nothing.
        while (!popSample(queue).isEmpty()) { } // what the last run left
        QCOMPARE(booth()->startPreview(), 0);
        QVERIFY(booth()->isRunning());
        // Several samples arrive; only the first of them is reported.
        for (int sample = 0; sample < 3; ++sample)
            QVERIFY(!waitSample(queue).isEmpty());
        expected << 1;
        // The 1 comes from the capture thread and may still be queued, hence the retry. The 2
        // further down must already be there when stopPreview() returns.
        QTRY_COMPARE(recorder.states, expected);
        QCOMPARE(booth()->stopPreview(), 0);
        QVERIFY(!booth()->isRunning());
        expected << 2;
        QCOMPARE(recorder.states, expected);
    }
}

void TestBooth::deviceLossReportsError()
{
    addCamera(kCamera);
    KcSyntheticCameras::arm(kCamera, KcSyntheticFault::DeviceLost, 2);
    QCOMPARE(booth()->open(kCamera), 0);
    StateRecorder recorder;
    QCOMPARE(booth()->startPreview(), 0);
    // The loss comes after at least one sample, so 1 precedes the error. The outer parentheses
    // keep the comma inside the braces from splitting the macro's arguments.
    QTRY_COMPARE(recorder.states, (QList<int> {1, 3}));
}

void TestBooth::closeWhileRunningFreesQueue()
{
    addCamera(kCamera);
    QCOMPARE(booth()->open(kCamera), 0);
    QCOMPARE(booth()->startPreview(), 0);
    StateRecorder recorder;
    QTRY_VERIFY(!recorder.states.isEmpty()); // the first sample is in

    QCOMPARE(booth()->close(), 0);
    // Closing a running camera has to report the stop just as stopPreview() does.
    QCOMPARE(recorder.states, (QList<int> {1, 2}));
    QVERIFY(!booth()->isRunning());
    // Samples not fetched before the close are gone and cannot turn up in a later run.
    QVERIFY(popSample(booth()->getIKcVideoDataList()).isEmpty());
    QCOMPARE(booth()->startPreview(), -1);
}

void TestBooth::samplesConvertToCard()
{
    addCamera(kCamera);
    QCOMPARE(booth()->open(kCamera), 0);
    QCOMPARE(booth()->startPreview(), 0);
    const QByteArray sample = waitSample(booth()->getIKcVideoDataList());
    QVERIFY(!sample.isEmpty());

    // Counted in quarter turns: 3 here corresponds to 270 in compareCard().
    booth()->rotate(3);
    // A 640x480 picture turned by 270 is 480x640, so it fills this one exactly, with no bars and
    // no scaling.
    TestCardPicture picture(480, 640);
    KcVideoFrame frame = picture.frame();
    QCOMPARE(booth()->convert(sample.constData(), sample.size(), frame), 0);
    // It doesn't matter which sample of the run was caught, because the measured regions stay
    // clear of the counter band.
    const QString differences = picture.compareCard(QRect(0, 0, 480, 640), 270, 640, 480);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestBooth::convertWhileReopening()
{
    addCamera(kCamera, {{FourCC_MJPG, 1280, 720, 30}});
    addCamera(kOtherCamera, {{FourCC_MJPG, 640, 480, 30}});
    QCOMPARE(booth()->open(kCamera), 0);
    booth()->rotate(1);
    // Each sample has the size of one of the two cameras, so about half of the conversions meet a
    // format of another size while the booth switches.
    const QByteArray samples[] = {KcCapture::KcTestCard::mjpg(1280, 720, 0),
                                  KcCapture::KcTestCard::mjpg(640, 480, 0)};

    std::atomic<bool> done {false};
    std::thread converter([&] {
        TestCardPicture picture(320, 180);
        KcVideoFrame frame = picture.frame();
        // The result is ignored, since it depends on which camera is open at that moment. What
        // counts is that converting and reopening can overlap.
        for (int i = 0; !done; ++i)
            booth()->convert(samples[i % 2].constData(), samples[i % 2].size(), frame);
    });
    // Even rounds open the other camera and odd ones the first, so each call changes the format,
    // beginning with the switch away from the camera opened above.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(booth()->open(i % 2 ? kCamera : kOtherCamera), 0);
    // Set before the join, or the loop would never end. The thread uses locals of this function by
    // reference and must be finished before they go.
    done = true;
    converter.join();
}

// The queued signals need an event loop, but no window is shown, so the test also runs without a
// display.
QTEST_GUILESS_MAIN(TestBooth)
#include "tst_booth.moc"
