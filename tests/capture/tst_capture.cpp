/*
 * Exercises camera capture from listing and opening through streaming, injected faults and
 * stopping, mostly on synthetic cameras so that no hardware is needed. Samples arrive through
 * callbacks in a SampleSink, which the test thread can read while delivery goes on, and Picture
 * turns them into planes whose colours and frame counter can be checked. The synthetic cameras,
 * the environment variable and the V4L2 device folder are shared by the whole process: init()
 * clears the first two before each test, and tests that move the folder put it back. Faults are
 * armed before the session is opened, and a format is set before streaming starts wherever the
 * format matters.
 */
#include <kccapture.h>
#include <kcsyntheticcameras.h>
#include <kcv4l2backend.h>

#include <idevicemanagers.h>
#include <irtcengine.h>
#include <irtceventhandler.h>
#include <rtctestcontrol.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <turbojpeg.h>

#include <atomic>
#include <mutex>

using namespace KcCapture;

// Lets the enum serve as a test data column and be read by QFETCH. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(KcCapture::KcSyntheticFault)

namespace {

// Samples as a session delivers them, kept for the test thread.
class SampleSink
{
public:
    // The callback holds a pointer to this sink, so the sink has to stay in place until the
    // session has stopped delivering.
    IKcCaptureSession::SampleCallback sample()
    {
        return [this](const std::uint8_t* data, int length) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Only the first 16 samples are copied, which bounds the memory used; the count goes
            // on past that. The last kept sample is therefore not the newest one in a long run.
            if (m_kept.size() < 16)
                m_kept.append(QByteArray(reinterpret_cast<const char*>(data), length));
            m_last = length;
            ++m_count;
        };
    }
    IKcCaptureSession::ErrorCallback error()
    {
        // The counter is atomic, so this callback needs no lock. The message text is dropped, as
        // the tests check only how often an error is reported.
        return [this](const QString&) { ++m_errors; };
    }
    int count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }
    int lastLength() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }
    // Gives a snapshot: samples appended later do not change the list the caller holds.
    QList<QByteArray> kept() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_kept;
    }
    int errors() const { return m_errors; }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    QList<QByteArray> m_kept;
    int m_count = 0;
    int m_last = 0;
    std::atomic<int> m_errors {0};
};

// A sample seen as pixels, whichever format carried it.
class Picture
{
public:
    // Width and height are set only once the whole sample has been taken apart, so any mismatch or
    // decoding failure returns a picture for which isValid() is false. Callers must check that
    // before using mean() or counter().
    static Picture fromSample(const QByteArray& sample, std::uint32_t fourcc, int width, int height)
    {
        Picture p;
        if (fourcc == FourCC_YUY2) {
            // YUY2 takes two bytes per pixel, so 320x240 must be exactly 153600 bytes; a longer
            // sample is refused as well as a shorter one.
            if (sample.size() != width * height * 2)
                return p;
            p.m_width = width;
            p.m_height = height;
            p.m_y.resize(width * height);
            // In 4:2:2 the chroma planes have half the width but the full height: 160 by 240, or
            // 38400 bytes each, for 320x240.
            p.m_u.resize(width / 2 * height);
            p.m_v.resize(width / 2 * height);
            const auto* s = reinterpret_cast<const unsigned char*>(sample.constData());
            // Every four bytes hold Y, U, Y, V for two neighbouring pixels. Group i fills luma 2i
            // and 2i + 1 and one entry in each chroma plane, so 320x240 has 38400 groups.
            for (int i = 0; i < width * height / 2; ++i) {
                p.m_y[2 * i] = char(s[4 * i]);
                p.m_u[i] = char(s[4 * i + 1]);
                p.m_y[2 * i + 1] = char(s[4 * i + 2]);
                p.m_v[i] = char(s[4 * i + 3]);
            }
            return p;
        }
        tjhandle handle = tjInitDecompress();
        int w = 0, h = 0, subsampling = -1, colours = -1;
        const auto* jpeg = reinterpret_cast<const unsigned char*>(sample.constData());
        // Size and subsampling are compared before the planes are allocated, because the buffers
        // below fit only a 4:2:2 image of the expected size. For 640x360 that is 230400 bytes of
        // luma and 115200 for each chroma plane.
        if (tjDecompressHeader3(handle, jpeg, sample.size(), &w, &h, &subsampling, &colours) == 0
            && subsampling == TJSAMP_422 && w == width && h == height) {
            p.m_y.resize(w * h);
            p.m_u.resize(w / 2 * h);
            p.m_v.resize(w / 2 * h);
            unsigned char* planes[3] = {reinterpret_cast<unsigned char*>(p.m_y.data()),
                                        reinterpret_cast<unsigned char*>(p.m_u.data()),
                                        reinterpret_cast<unsigned char*>(p.m_v.data())};
            int strides[3] = {w, w / 2, w / 2};
            // A JPEG that ends early is only a warning to the decoder, which would fill in the
            // rest and report a picture. The flag turns the warning into a failure, and the
            // truncated JPEG case depends on that.
            if (tjDecompressToYUVPlanes(handle, jpeg, sample.size(), planes, w, strides, h, TJFLAG_STOPONWARNING) == 0) {
                p.m_width = w;
                p.m_height = h;
            }
        }
        // Reached after success and failure alike, so the handle is freed on both paths.
        tjDestroy(handle);
        return p;
    }

    bool isValid() const { return m_width > 0; }

    // The mean colour over a rectangle.
    KcYuv mean(const QRect& r) const
    {
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // <= in the loops. Each chroma entry serves two columns and is added once per pixel, so
        // all three sums share the divisor n. The rectangle must be non-empty and lie within the
        // picture, and the division rounds down.
        qint64 y = 0, u = 0, v = 0;
        for (int row = r.top(); row <= r.bottom(); ++row) {
            for (int col = r.left(); col <= r.right(); ++col) {
                y += quint8(m_y[row * m_width + col]);
                u += quint8(m_u[row * (m_width / 2) + col / 2]);
                v += quint8(m_v[row * (m_width / 2) + col / 2]);
            }
        }
        const qint64 n = qint64(r.width()) * r.height();
        return {quint8(y / n), quint8(u / n), quint8(v / n)};
    }

    // The frame number the counter band shows, -1 when a cell is neither black nor white.
    int counter() const
    {
        // The cells are bits, white for 1 and black for 0, with the highest bit on the left:
        // white, black, white builds up 1, 2, 5.
        const QRect band = KcTestCard::counterRect(m_width, m_height);
        const int cell = band.width() / KcTestCard::CounterCells;
        int value = 0;
        for (int i = 0; i < KcTestCard::CounterCells; ++i) {
            // Only the middle half of the cell is measured in each direction, which keeps the
            // edges blurred by JPEG out of the mean. A cell 40 wide is read from its offset 10
            // over 20 columns.
            const QRect inner(band.left() + i * cell + cell / 4, band.top() + band.height() / 4, cell / 2, band.height() / 2);
            const int y = mean(inner).y;
            if (y > 200)
                value = value * 2 + 1;
            else if (y < 50)
                value = value * 2;
            else
                return -1;
        }
        return value;
    }

private:
    int m_width = 0;
    int m_height = 0;
    QByteArray m_y, m_u, m_v;
};

bool near(const KcYuv& a, const KcYuv& b)
{
    // Allowed per channel, to leave room for JPEG loss and for mean() rounding down.
    constexpr int tolerance = 6;
    return qAbs(a.y - b.y) <= tolerance && qAbs(a.u - b.u) <= tolerance && qAbs(a.v - b.v) <= tolerance;
}

QString text(const KcYuv& c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c.y).arg(c.u).arg(c.v);
}

QStringList listed()
{
    // Joining id and name lets one list comparison check both, along with the order of the
    // cameras.
    QStringList list;
    for (const DeviceInfo& d : devices())
        list << d.id + QLatin1Char('|') + d.name;
    return list;
}

KcSyntheticCamera camera(const QString& id, std::uint32_t fourcc, int width, int height, double fps)
{
    // The name follows from the id, so "a" is listed as "a|Camera a"; the expected lists below
    // rely on it.
    return {id, QStringLiteral("Camera ") + id, {{fourcc, width, height, fps}}};
}

QStringList rtcCameras(kcrtc::IRtcEngine* engine)
{
    void* inter = nullptr;
    if (engine->queryInterface(kcrtc::InterfaceVideoDeviceManager, &inter) != 0)
        return {};
    auto* manager = static_cast<kcrtc::IVideoDeviceManager*>(inter);
    kcrtc::IDeviceCollection* collection = manager->enumerateVideoDevices();
    QStringList list;
    char name[kcrtc::kMaxDeviceIdLength];
    char id[kcrtc::kMaxDeviceIdLength];
    // A null collection ends the loop at once and gives an empty list, the same as a failed
    // interface query above.
    for (int i = 0; collection && i < collection->getCount(); ++i) {
        // getDevice() takes the name buffer before the id buffer, while the text puts the id first
        // to match listed().
        if (collection->getDevice(i, name, id) == 0)
            list << QString::fromUtf8(id) + QLatin1Char('|') + QString::fromUtf8(name);
    }
    if (collection)
        collection->release();
    manager->release();
    return list;
}

} // namespace

class TestCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_noCameras.isValid());
        // Points the V4L2 backend at an empty folder, so cameras attached to the machine cannot
        // appear in the lists, which are compared exactly.
        KcV4l2Backend::setDeviceFolder(m_noCameras.path());
    }

    // Runs before every data row as well as every test, so a camera or armed fault from one row
    // does not reach the next.
    void init()
    {
        KcSyntheticCameras::reset();
        qunsetenv(KcSyntheticCameras::EnvironmentVariable);
    }

    void listing_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("warning");

        QTest::newRow("added") << QStringList {"a", "b"} << QString() << QStringList {"a|Camera a", "b|Camera b"}
                               << QString();
        // Cameras are separated by semicolons, the fields id, name and formats by bars, and the
        // formats by commas, each written as code, width, height and rate.
        QTest::newRow("environment") << QStringList() << "c|Cam C|MJPG:1920x1080@30,YUY2:640x480@15;d|Cam D|YUY2:320x240@30"
                                     << QStringList {"c|Cam C", "d|Cam D"} << QString();
        // Both sources offer the id "a". The added camera wins, and the duplicate is dropped
        // without a warning.
        QTest::newRow("added first, its id not taken twice")
            << QStringList {"a"} << "a|Other|MJPG:640x480@30;c|Cam C|MJPG:640x480@30"
            << QStringList {"a|Camera a", "c|Cam C"} << QString();
        // 4:2:2 shares one chroma pair between two pixels, so a width of 641 does not divide
        // evenly. The bad entry is skipped alone and the one after it is still listed.
        QTest::newRow("odd width skipped") << QStringList() << "x|X|MJPG:641x480@30;c|Cam C|MJPG:640x480@30"
                                           << QStringList {"c|Cam C"} << "camera 1 skipped";
        QTest::newRow("unknown format skipped") << QStringList() << "x|X|NV12:640x480@30" << QStringList()
                                                << "camera 1 skipped";
        // The second entry has two fields instead of three. The warning counts entries from 1, so
        // it names camera 2 here.
        QTest::newRow("missing name skipped") << QStringList() << "c|Cam C|MJPG:640x480@30;x|MJPG:640x480@30"
                                              << QStringList {"c|Cam C"} << "camera 2 skipped";
    }

    void listing()
    {
        QFETCH(QStringList, added);
        QFETCH(QString, environment);
        QFETCH(QStringList, expected);
        QFETCH(QString, warning);
        for (const QString& id : added)
            KcSyntheticCameras::add(camera(id, FourCC_MJPG, 640, 480, 30));
        qputenv(KcSyntheticCameras::EnvironmentVariable, environment.toUtf8());
        // The expected message has to be registered before the call that prints it, and the test
        // fails if it never comes.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QCOMPARE(listed(), expected);
    }

    void environmentCapabilities()
    {
        // The second format is the one checked, so splitting at the comma, keeping the order and
        // reading a fractional rate are all covered.
        qputenv(KcSyntheticCameras::EnvironmentVariable, "c|Cam C|MJPG:1920x1080@30,YUY2:640x480@7.5");
        int result = -1;
        const std::unique_ptr<IKcCaptureSession> session = open(QStringLiteral("c"), &result);
        QCOMPARE(result, int(Ok));
        QVERIFY(session);
        const QList<Capability> caps = session->capabilities();
        QCOMPARE(caps.size(), 2);
        QCOMPARE(caps.at(1).fourcc, FourCC_YUY2);
        QCOMPARE(caps.at(1).width, 640);
        QCOMPARE(caps.at(1).height, 480);
        QCOMPARE(caps.at(1).fps, 7.5);
    }

    void openResults_data()
    {
        QTest::addColumn<QStringList>("cameras");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("result");
        QTest::newRow("listed") << QStringList {"a", "b"} << "b" << int(Ok);
        // An unknown id is told apart from having no cameras at all, which the next row covers.
        QTest::newRow("unknown id") << QStringList {"a"} << "b" << int(UnknownDevice);
        QTest::newRow("no camera at all") << QStringList() << "a" << int(NoDevices);
    }

    void openResults()
    {
        QFETCH(QStringList, cameras);
        QFETCH(QString, id);
        QFETCH(int, result);
        for (const QString& c : cameras)
            KcSyntheticCameras::add(camera(c, FourCC_MJPG, 640, 480, 30));
        int got = 99;
        if (result != Ok)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("camera"));
        const std::unique_ptr<IKcCaptureSession> session = open(id, &got);
        QCOMPARE(got, result);
        // A session is returned exactly when the result is Ok.
        QCOMPARE(bool(session), result == Ok);
        if (session)
            QCOMPARE(session->deviceId(), id);
    }

    // Samples are the test card: real 4:2:2 JPEG or YUY2 of the format's size, the counter
    // advancing from sample to sample, at about the format's rate.
    void samples_data()
    {
        QTest::addColumn<std::uint32_t>("fourcc");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("MJPG") << FourCC_MJPG << 640 << 360;
        QTest::newRow("YUY2") << FourCC_YUY2 << 320 << 240;
    }

    void samples()
    {
        QFETCH(std::uint32_t, fourcc);
        QFETCH(int, width);
        QFETCH(int, height);
        const double fps = 30.0;
        // A second format, so the one set is the one streamed.
        KcSyntheticCameras::add({QStringLiteral("cam"), QStringLiteral("Cam"),
                                 {{FourCC_MJPG, 1280, 720, 10.0}, {fourcc, width, height, fps}}});
        int result = -1;
        std::unique_ptr<IKcCaptureSession> session = open(QStringLiteral("cam"), &result);
        QVERIFY(session);
        // If streaming used the first format instead, the samples would be 1280x720 and
        // Picture::fromSample() would refuse them.
        QCOMPARE(session->setFormat({fourcc, width, height, fps}), int(Ok));
        SampleSink sink;
        QVERIFY(session->start(sink.sample(), sink.error()));
        QVERIFY(session->isStreaming());
        QTest::qWait(1000);
        session->stop();
        QVERIFY(!session->isStreaming());
        // One second at 30 fps should give about 30 samples. The range from 10 to 60 leaves room
        // for a loaded machine but still catches a stream that ignores the rate.
        QVERIFY2(sink.count() >= 10 && sink.count() <= 60, qPrintable(QString::number(sink.count())));
        QCOMPARE(sink.errors(), 0);

        const QList<QByteArray> kept = sink.kept();
        int previous = -1;
        for (const QByteArray& sample : kept) {
            const Picture picture = Picture::fromSample(sample, fourcc, width, height);
            QVERIFY(picture.isValid());
            const int counter = picture.counter();
            QVERIFY(counter >= 0);
            // Streaming may begin at any number, so only the steps are checked. The remainder lets
            // the highest number, CycleLength - 1, be followed by 0. The kept samples are the
            // first ones without gaps, so a lost or repeated frame fails here.
            if (previous >= 0)
                QCOMPARE(counter, (previous + 1) % KcTestCard::CycleLength);
            previous = counter;
        }
        const Picture picture = Picture::fromSample(kept.first(), fourcc, width, height);
        // For 640x360 these are 160 and 90, so each region is 160x90. The top left one starts at
        // (80,90) and the bottom right one at (400,225), each staying inside its own quadrant.
        const int w4 = width / 4, h4 = height / 4;
        const struct
        {
            QRect region;
            KcYuv colour;
        } quadrants[] = {{QRect(w4 / 2, h4, w4, h4), KcTestCard::TopLeft},
                         {QRect(width / 2 + w4 / 2, h4, w4, h4), KcTestCard::TopRight},
                         {QRect(w4 / 2, height / 2 + h4 / 2, w4, h4), KcTestCard::BottomLeft},
                         {QRect(width / 2 + w4 / 2, height / 2 + h4 / 2, w4, h4), KcTestCard::BottomRight}};
        for (const auto& q : quadrants)
            QVERIFY2(near(picture.mean(q.region), q.colour), qPrintable(text(picture.mean(q.region))));
    }

    // The parameter depends on the fault. For a lost device it is the number of samples delivered
    // first; for an oversized sample it is a size N that the sample exceeds by one byte, so 460800
    // here gives 460801. The test reads it in no other case.
    void faults_data()
    {
        QTest::addColumn<KcSyntheticFault>("fault");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<std::uint32_t>("fourcc");
        QTest::newRow("open refused") << KcSyntheticFault::OpenRefused << 0 << FourCC_MJPG;
        QTest::newRow("format refused") << KcSyntheticFault::FormatRefused << 0 << FourCC_MJPG;
        QTest::newRow("device lost") << KcSyntheticFault::DeviceLost << 2 << FourCC_MJPG;
        QTest::newRow("truncated JPEG") << KcSyntheticFault::TruncatedJpeg << 0 << FourCC_MJPG;
        QTest::newRow("JPEG of another size") << KcSyntheticFault::OtherSize << 0 << FourCC_MJPG;
        QTest::newRow("YUY2 of another size") << KcSyntheticFault::OtherSize << 0 << FourCC_YUY2;
        QTest::newRow("larger than N") << KcSyntheticFault::Oversized << 640 * 360 * 2 << FourCC_MJPG;
        QTest::newRow("stall") << KcSyntheticFault::Stall << 0 << FourCC_YUY2;
    }

    void faults()
    {
        QFETCH(KcSyntheticFault, fault);
        QFETCH(int, parameter);
        QFETCH(std::uint32_t, fourcc);
        const int width = 640, height = 360;
        KcSyntheticCameras::add(camera(QStringLiteral("cam"), fourcc, width, height, 60));
        // Armed before open(), since one of the faults already acts there.
        KcSyntheticCameras::arm(QStringLiteral("cam"), fault, parameter);
        if (fault == KcSyntheticFault::OpenRefused || fault == KcSyntheticFault::FormatRefused)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refuses"));
        if (fault == KcSyntheticFault::DeviceLost)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("lost"));

        int result = -1;
        std::unique_ptr<IKcCaptureSession> session = open(QStringLiteral("cam"), &result);
        // The two refusals end the test early: there is no session to go on with here, and no
        // format to stream with below.
        if (fault == KcSyntheticFault::OpenRefused) {
            QCOMPARE(result, int(OpenRefused));
            QVERIFY(!session);
            return;
        }
        QVERIFY(session);
        const int formatResult = session->setFormat({fourcc, width, height, 60});
        if (fault == KcSyntheticFault::FormatRefused) {
            QCOMPARE(formatResult, int(FormatRefused));
            return;
        }
        QCOMPARE(formatResult, int(Ok));
        SampleSink sink;
        QVERIFY(session->start(sink.sample(), sink.error()));

        switch (fault) {
        case KcSyntheticFault::DeviceLost:
            // The loss comes some time after start(), so the check is retried until the error
            // arrives. The wait that follows spans about six frame intervals at 60 fps, enough to
            // show that nothing is delivered after the loss.
            QTRY_COMPARE(sink.errors(), 1);
            QVERIFY(!session->isStreaming());
            QTest::qWait(100);
            QCOMPARE(sink.count(), parameter);
            break;
        case KcSyntheticFault::Stall: {
            // Lets any sample already on its way arrive before the count is taken. The next 300 ms
            // would bring about 18 samples at 60 fps if the stream were not stalled.
            QTest::qWait(100);
            const int before = sink.count();
            QTest::qWait(300);
            QCOMPARE(sink.count(), before);
            // The same session has to resume without being started again, so a stall is a pause
            // and not an error.
            KcSyntheticCameras::disarm(QStringLiteral("cam"), fault);
            QTRY_VERIFY(sink.count() > before);
            break;
        }
        // The remaining faults spoil the samples but leave the stream running, which is why at
        // least two are awaited.
        default: {
            QTRY_VERIFY(sink.count() >= 2);
            const QByteArray sample = sink.kept().constLast();
            if (fault == KcSyntheticFault::Oversized) {
                QCOMPARE(sample.size(), parameter + 1);
            } else if (fault == KcSyntheticFault::TruncatedJpeg) {
                // FF D9 is the JPEG end-of-image marker, which a cut-off image lacks.
                QVERIFY(!sample.endsWith("\xff\xd9"));
                QVERIFY(!Picture::fromSample(sample, fourcc, width, height).isValid());
            } else if (fault == KcSyntheticFault::OtherSize) {
                QVERIFY(!Picture::fromSample(sample, fourcc, width, height).isValid());
                // The sample is a sound picture of 320x180, so only its size differs from the
                // 640x360 that was set.
                QVERIFY(Picture::fromSample(sample, fourcc, width / 2, height / 2).isValid());
            }
        }
        }
        session->stop();
        // Checked after stop(), so an error reported by stopping itself would show up too.
        QCOMPARE(sink.errors(), fault == KcSyntheticFault::DeviceLost ? 1 : 0);
    }

    // stop() waits for a sample being delivered, not for the next one; nothing is delivered after.
    void stopIsPromptAndFinal()
    {
        KcSyntheticCameras::add(camera(QStringLiteral("cam"), FourCC_YUY2, 320, 240, 0.01));
        int result = -1;
        std::unique_ptr<IKcCaptureSession> session = open(QStringLiteral("cam"), &result);
        QVERIFY(session);
        std::atomic<bool> inside {false};
        std::atomic<bool> afterStop {false};
        std::atomic<int> count {0};
        std::atomic<bool> stopped {false};
        QVERIFY(session->start(
            [&](const std::uint8_t*, int) {
                // Once set, the flag stays set, so one late call is remembered even if others
                // follow.
                afterStop = afterStop || stopped;
                inside = true;
                ++count;
                // Holds the delivery open for 200 ms, so that stop() below is called while the
                // callback is still running.
                QThread::msleep(200);
                inside = false;
            },
            nullptr));
        QTRY_VERIFY(inside);
        QElapsedTimer timer;
        timer.start();
        // Has to wait out the rest of the callback's sleep. If it returned at once, inside would
        // still be true at the check below.
        session->stop();
        stopped = true;
        // The next sample would have come 100 s after the first.
        QVERIFY(timer.elapsed() < 50000);
        QVERIFY(!inside);
        QVERIFY(!session->isStreaming());
        QTest::qWait(200);
        QCOMPARE(count.load(), 1);
        QVERIFY(!afterStop);
    }

    void v4l2FolderWithPlainFile()
    {
        QTemporaryDir folder;
        // The name is that of a video node but the file is a plain one, so the listing has to look
        // at the file itself and pass over it with a warning.
        QFile file(folder.filePath(QStringLiteral("video0")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a camera");
        file.close();
        KcV4l2Backend::setDeviceFolder(folder.path());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("video0.* skipped"));
        const QList<DeviceInfo> list = devices();
        // Restored before the check, because a failing QVERIFY returns at once and would leave the
        // folder changed for later tests.
        KcV4l2Backend::setDeviceFolder(m_noCameras.path());
        QVERIFY(list.isEmpty());
    }

    void v4l2RealCamera()
    {
        const QString node = qEnvironmentVariable("KC_TEST_V4L2_DEVICE");
        if (node.isEmpty())
            QSKIP("set KC_TEST_V4L2_DEVICE to a camera's node (such as /dev/video0) to test a real camera");
        // The backend takes a folder, not a node, so /dev/video0 becomes /dev here.
        KcV4l2Backend::setDeviceFolder(QFileInfo(node).absolutePath());
        const QList<DeviceInfo> list = devices();
        KcV4l2Backend::setDeviceFolder(m_noCameras.path());
        QString id;
        for (const DeviceInfo& d : list) {
            // Canonical paths resolve symbolic links, so a node given through a link still matches
            // the listed device.
            if (QFileInfo(d.id).canonicalFilePath() == QFileInfo(node).canonicalFilePath())
                id = d.id;
        }
        QVERIFY2(!id.isEmpty(), "the camera is not listed");
        // The folder is set again just for open() and put back before the checks, so the rest of
        // the test streams with the empty folder in place.
        KcV4l2Backend::setDeviceFolder(QFileInfo(node).absolutePath());
        int result = -1;
        std::unique_ptr<IKcCaptureSession> session = open(id, &result);
        KcV4l2Backend::setDeviceFolder(m_noCameras.path());
        QCOMPARE(result, int(Ok));
        const QList<Capability> caps = session->capabilities();
        QVERIFY(!caps.isEmpty());
        QCOMPARE(session->setFormat(caps.first()), int(Ok));
        SampleSink sink;
        QVERIFY(session->start(sink.sample(), sink.error()));
        // A real camera may need a while to deliver its first samples, hence ten seconds instead
        // of the default five.
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 3, 10000);
        session->stop();
        QVERIFY(!session->isStreaming());
        const int count = sink.count();
        QTest::qWait(300);
        // An unchanged count after 300 ms shows that stop() was final.
        QCOMPARE(sink.count(), count);
        QCOMPARE(sink.errors(), 0);
    }

    // The local RTC layer lists the capture cameras as its own, read anew at each listing,
    // unless a test scripted its list.
    void rtcListsCaptureCameras()
    {
        kcrtc::IRtcEngine* engine = kcrtc::createRtcEngine();
        kcrtc::IRtcEngineEventHandler handler;
        kcrtc::RtcEngineContext context;
        context.eventHandler = &handler;
        context.appId = "0123456789abcdef0123456789abcdef";
        QCOMPARE(engine->initialize(context), 0);
        KcSyntheticCameras::add(camera(QStringLiteral("booth-a"), FourCC_MJPG, 640, 480, 30));
        // The layer's own camera comes first, followed by the capture cameras in their listing
        // order.
        QCOMPARE(rtcCameras(engine), (QStringList {"kcrtc-camera-0|KcRtc Camera", "booth-a|Camera booth-a"}));
        // Set after initialize() and after a first listing, so a list cached at either point would
        // miss the new camera.
        qputenv(KcSyntheticCameras::EnvironmentVariable, "booth-b|Booth B|MJPG:1920x1080@30");
        QCOMPARE(rtcCameras(engine),
                 (QStringList {"kcrtc-camera-0|KcRtc Camera", "booth-a|Camera booth-a", "booth-b|Booth B"}));

        void* inter = nullptr;
        QCOMPARE(engine->queryInterface(kcrtc::InterfaceVideoDeviceManager, &inter), 0);
        auto* manager = static_cast<kcrtc::IVideoDeviceManager*>(inter);
        // A capture camera known only from the environment can be selected by its id, and
        // getDevice() gives the same id back.
        QCOMPARE(manager->setDevice("booth-b"), 0);
        char current[kcrtc::kMaxDeviceIdLength];
        QCOMPARE(manager->getDevice(current), 0);
        QCOMPARE(QString::fromUtf8(current), QStringLiteral("booth-b"));
        manager->release();

        // A scripted list replaces everything, the layer's own camera as well as the capture
        // cameras, although both synthetic cameras still exist.
        kcrtc::RtcTestControl(engine).setDevices(kcrtc::RtcDeviceRegistry::Video,
                                                 {{QStringLiteral("scripted"), QStringLiteral("Scripted")}}, false);
        QCOMPARE(rtcCameras(engine), QStringList {"scripted|Scripted"});
        engine->release();
    }

private:
    // Stays empty and lives as long as the test object, so the folder can be restored to it at any
    // point.
    QTemporaryDir m_noCameras;
};

QTEST_GUILESS_MAIN(TestCapture)
#include "tst_capture.moc"
