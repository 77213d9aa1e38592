// The RTSP address probe and reader against a real RTSP server on loopback.
#include "rtsppicture.h"

#include <kccamera.h>
#include <kcrtspinput.h>
#include <kcvideopackagequeue.h>
#include <rtsp.h>
#include <videodata.h>

#include <kcrtspserver.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using kcengine::KcVideoPackageQueue;
using kcengine::VideoData;

namespace {

QStringList g_log;

void recordLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log.append(message);
}

// A loopback port nobody listens on.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// A minimal WAV file: a real media file FFmpeg would open if it were allowed to.
QString writeWav(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("sound.wav"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray header("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\0\0\0\0", 44);
    file.write(header);
    return path;
}

// Records the reader's actions on this thread.
class ActionLog : public QObject
{
public:
    explicit ActionLog(Rtsp& reader)
    {
        connect(&reader, &Rtsp::signalVideoChangeAction, this, [this](VideoChangeAction a) { actions.append(a); },
                Qt::QueuedConnection);
    }
    QList<int> actions;
};

} // namespace

class TstRtsp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void probe_data();
    void probe();
    void probeHidesCredentials();
    void addressesInTheLog_data();
    void addressesInTheLog();
    void firstPicture_data();
    void firstPicture();
    void audioOnly();
    void serverKilled();
    void frozenThenStopped();
    void restartReopens();
    void nextStreamStartsWithItsOwnPictures();

private:
    KcRtspServer m_server;
    QTcpServer m_silent; // accepts and never answers
    QTemporaryDir m_dir;
    std::unique_ptr<KcCamera> m_camera;
};

void TstRtsp::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY(m_silent.listen(QHostAddress::LocalHost));
    QVERIFY(m_dir.isValid());
    m_camera = std::make_unique<KcCamera>();
}

void TstRtsp::cleanup()
{
    KcVideoPackageQueue::instance()->clear();
}

void TstRtsp::probe_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("expected"); // 0, -1, or 1 for any negative code
    QTest::addColumn<QVariant>("timeoutSetting");
    QTest::addColumn<int>("boundMs");

    const QString silent = QStringLiteral("rtsp://127.0.0.1:%1/h264").arg(m_silent.serverPort());
    // A loaded machine may take the server longer than the default second to prepare a stream.
    QTest::newRow("live mount") << m_server.url(QStringLiteral("h264")) << 0 << QVariant("10000") << 12000;
    QTest::newRow("closed port") << QStringLiteral("rtsp://127.0.0.1:%1/h264").arg(closedPort()) << 1 << QVariant() << 3000;
    QTest::newRow("silent listener") << silent << 1 << QVariant() << 3000;
    QTest::newRow("silent listener, time-out set") << silent << 1 << QVariant("200") << 1000;
    QTest::newRow("silent listener, unusable setting") << silent << 1 << QVariant("0") << 3000;
    QTest::newRow("empty") << QString() << -1 << QVariant() << 3000;
    QTest::newRow("file address") << QStringLiteral("file:") + writeWav(m_dir) << 1 << QVariant() << 3000;
    QTest::newRow("bare path") << writeWav(m_dir) << 1 << QVariant() << 3000;
}

void TstRtsp::probe()
{
    QFETCH(QString, url);
    QFETCH(int, expected);
    QFETCH(QVariant, timeoutSetting);
    QFETCH(int, boundMs);

    QCoreApplication::instance()->setProperty("rtspProbeTimeoutMs", timeoutSetting);
    QElapsedTimer clock;
    clock.start();
    const int result = m_camera->testRtspUrl(url);
    const qint64 waited = clock.elapsed();
    QCoreApplication::instance()->setProperty("rtspProbeTimeoutMs", QVariant());
    if (expected == 1)
        QVERIFY2(result < -1, qPrintable(QString::number(result)));
    else
        QCOMPARE(result, expected);
    // The socket time-out bounds a silent server's wait (1 s unless set).
    QVERIFY2(waited < boundMs, qPrintable(QString::number(waited)));
}

void TstRtsp::probeHidesCredentials()
{
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    m_camera->testRtspUrl(QStringLiteral("rtsp://teacher:s3cret-pass@127.0.0.1:%1/h264").arg(closedPort()));
    qInstallMessageHandler(previous);
    QVERIFY(!g_log.isEmpty());
    for (const QString& line : qAsConst(g_log))
        QVERIFY2(!line.contains(QLatin1String("s3cret")) && !line.contains(QLatin1String("teacher")), qPrintable(line));
}

void TstRtsp::addressesInTheLog_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("rtsp");
    QTest::addColumn<QString>("logged");
    QTest::newRow("plain") << "rtsp://cam:8554/live" << true << "rtsp://cam:8554/live";
    QTest::newRow("user and password") << "rtsp://admin:secret@cam/live" << true << "rtsp://***@cam/live";
    QTest::newRow("credentials in the query") << "rtsp://cam/live?user=admin&password=secret" << true
                                              << "rtsp://cam/live?user=***&password=***";
    QTest::newRow("mistyped") << "rtsp:/admin:secret@host" << false << "rtsp:/***@host";
    QTest::newRow("password with @") << "rtsp://admin:p@ss@cam/live" << true << "rtsp://***@cam/live";
    QTest::newRow("password percent-encoded") << "rtsp://admin:p%40ss@cam/live" << true << "rtsp://***@cam/live";
    QTest::newRow("no scheme") << "admin:secret@cam" << false << "admin:***@cam";
    QTest::newRow("another scheme") << "http://cam/live" << false << "http://cam/live";
}

// Addresses are taken with a password that holds '@', and none reaches the log with its user
// information or its query values.
void TstRtsp::addressesInTheLog()
{
    QFETCH(QString, address);
    QFETCH(bool, rtsp);
    QFETCH(QString, logged);
    QCOMPARE(KcRtspInput::isRtspAddress(address), rtsp);
    QCOMPARE(KcRtspInput::loggable(address), logged);
}

void TstRtsp::firstPicture_data()
{
    QTest::addColumn<QString>("mount");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Quadrants>("colours");
    QTest::addColumn<QSize>("wanted");

    QTest::newRow("h264 854x480") << "h264" << QSize(854, 480) << kLimitedQuadrants << QSize(854, 480);
    QTest::newRow("h264 scaled") << "h264" << QSize(854, 480) << kLimitedQuadrants << QSize(640, 360);
    QTest::newRow("jpeg 4:2:2 1280x720") << "jpeg" << QSize(1280, 720) << kFullQuadrants << QSize(1280, 720);
}

void TstRtsp::firstPicture()
{
    QFETCH(QString, mount);
    QFETCH(QSize, size);
    QFETCH(Quadrants, colours);
    QFETCH(QSize, wanted);

    Rtsp reader;
    ActionLog log(reader);
    reader.setUrl(m_server.url(mount), true);
    reader.setPendingAction(VideoChangeDelivering);
    reader.start();
    QTRY_COMPARE_WITH_TIMEOUT(log.actions, QList<int>{VideoChangeDelivering}, 10000);
    QCOMPARE(QSize(reader.width(), reader.height()), size);

    // A few pictures later, so the pool holds whole ones.
    std::vector<uchar> out(size_t(VideoData::i420Size(wanted.width(), wanted.height())));
    QString difference = QStringLiteral("no picture");
    QElapsedTimer clock;
    clock.start();
    while (!difference.isEmpty() && clock.elapsed() < 5000) {
        int w = wanted.width(), h = wanted.height(), outSize = int(out.size());
        if (KcVideoPackageQueue::instance()->popFrame(w, h, out.data(), outSize) && outSize == int(out.size()))
            difference = compareQuadrants(out.data(), w, h, colours, 12, 8);
        else
            QTest::qWait(20);
    }
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    reader.stopReading();
    QCOMPARE(log.actions, QList<int>{VideoChangeDelivering});
}

void TstRtsp::audioOnly()
{
    Rtsp reader;
    ActionLog log(reader);
    reader.setUrl(m_server.url(QStringLiteral("audio")), true);
    reader.setPendingAction(VideoChangeDelivering);
    reader.start();
    QTRY_COMPARE_WITH_TIMEOUT(log.actions, QList<int>{VideoChangeOpenFailed}, 10000);
    QVERIFY(reader.wait(5000));
}

void TstRtsp::serverKilled()
{
    KcRtspServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Rtsp reader;
    ActionLog log(reader);
    reader.setUrl(server.url(QStringLiteral("h264")), true);
    reader.setPendingAction(VideoChangeDelivering);
    reader.start();
    QTRY_COMPARE_WITH_TIMEOUT(log.actions, QList<int>{VideoChangeDelivering}, 10000);
    server.kill();
    QTRY_COMPARE_WITH_TIMEOUT(log.actions, (QList<int>{VideoChangeDelivering, VideoChangeEnded}), 10000);
    QVERIFY(reader.wait(5000));
}

void TstRtsp::frozenThenStopped()
{
    KcRtspServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Rtsp reader;
    ActionLog log(reader);
    reader.setUrl(server.url(QStringLiteral("h264")), true);
    reader.setPendingAction(VideoChangeDelivering);
    reader.start();
    QTRY_COMPARE_WITH_TIMEOUT(log.actions, QList<int>{VideoChangeDelivering}, 10000);
    server.freeze();
    QTest::qWait(300); // the reader is blocked in a read now
    reader.requestInterruption();
    QVERIFY(reader.wait(1000));
    server.thaw();
}

void TstRtsp::restartReopens()
{
    Rtsp reader;
    ActionLog log(reader);
    reader.setUrl(m_server.url(QStringLiteral("h264")), true);
    for (int run = 1; run <= 2; ++run) {
        reader.setPendingAction(VideoChangeDelivering);
        reader.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.actions.size(), run, 10000);
        reader.stopReading();
    }
    QCOMPARE(log.actions, (QList<int>{VideoChangeDelivering, VideoChangeDelivering}));
}

// The pool is left full of the first stream's pictures, then the reader opens another stream:
// at the report of its first picture, the oldest picture in the pool is the second stream's.
void TstRtsp::nextStreamStartsWithItsOwnPictures()
{
    Rtsp reader;
    ActionLog log(reader);
    reader.setUrl(m_server.url(QStringLiteral("h264")), true);
    reader.setPendingAction(VideoChangeDelivering);
    reader.start();
    QTRY_COMPARE_WITH_TIMEOUT(log.actions.size(), 1, 10000);
    QTest::qWait(500); // more pictures than the pool holds, none taken
    reader.stopReading();

    // Taken in the reader's thread as it reports, before it decodes more: the reader may decode
    // a burst of the new stream's pictures at once, which would push the old ones out anyway.
    const int w = 854, h = 480;
    std::vector<uchar> out(size_t(VideoData::i420Size(w, h)));
    int outSize = 0;
    QObject watcher;
    connect(&reader, &Rtsp::signalVideoChangeAction, &watcher, [&](VideoChangeAction) {
        int width = w, height = h;
        outSize = int(out.size());
        if (!KcVideoPackageQueue::instance()->popFrame(width, height, out.data(), outSize))
            outSize = -1;
    }, Qt::DirectConnection);
    reader.setUrl(m_server.url(QStringLiteral("h264-turned")), true);
    reader.setPendingAction(VideoChangeDelivering);
    reader.start();
    QTRY_COMPARE_WITH_TIMEOUT(log.actions.size(), 2, 10000);
    reader.stopReading();
    QCOMPARE(outSize, int(out.size()));
    // The test server's first picture of a new stream may still show its compositor's black
    // background where a source has not delivered yet; the earlier stream's white top left never.
    const int topLeft = out[size_t(w * (h / 4) + w / 4)];
    QVERIFY2(qAbs(topLeft - kTurnedQuadrants.yuv[0][0]) <= 12 || qAbs(topLeft - kLimitedQuadrants.yuv[1][0]) <= 12,
             qPrintable(QStringLiteral("top left %1: neither this stream's nor the server's background").arg(topLeft)));
    const QString difference = compareQuadrants(out.data(), w, h, kTurnedQuadrants, 12, 8);
    if (qAbs(topLeft - kTurnedQuadrants.yuv[0][0]) <= 12)
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TstRtsp)
#include "tst_rtsp.moc"
