// Handing the course over to the screen-share program, with the stand-in program: starting it
// with the record, feeding it through the segment, stopping it, and a program that never opens
// its endpoint.
#include "kctestroots.h"

#include <kcengine.h>
#include <kcprocesses.h>
#include <kcsiblingprocess.h>
#include <kcwindowmessages.h>
#include <rtctestcontrol.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

using kcrtc::RtcTestControl;

using EngineCall = std::function<bool(KcEngine&)>;
Q_DECLARE_METATYPE(EngineCall)

namespace {

const char kAppId[] = "0123456789abcdef0123456789abcdef";
const char kProgram[] = "KcScreenShare";
constexpr int kWaitMs = 10000;

QJsonObject record(const QString& course, int uid, int sid, bool hd)
{
    return {{"appid", kAppId},   {"courseid", course}, {"uid", uid},
            {"sid", sid},        {"isHD", hd},         {"isStart", true},
            {"parent_process_id", QCoreApplication::applicationPid()}};
}

QByteArray indented(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace

class TestScreenShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_roots.isValid());
        QCoreApplication::instance()->setProperty("appID", QString::fromLatin1(kAppId));
    }

    void init()
    {
        m_recordFile = m_roots.path() + QStringLiteral("/record-%1.jsonl").arg(++m_run);
        qputenv("KC_SCREENSHARE_RECORD", m_recordFile.toLocal8Bit());
        m_engine = std::make_unique<KcEngine>();
    }

    void cleanup()
    {
        m_engine.reset();
        for (QProcess* process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
        qDeleteAll(m_processes);
        m_processes.clear();
        // What the engine started, detached: only this test's programs (same runtime root).
        while (const qint64 pid = KcSiblingProcess::find(QLatin1String(kProgram))) {
            ::kill(pid_t(pid), SIGKILL);
            QTRY_VERIFY(!KcProcesses::isPidAlive(pid));
        }
    }

    // The first share starts the program with the record; each later one reaches it through the
    // segment (a larger record recreates it) with exactly one INIT.
    void sharesHandTheRecordOver()
    {
        m_engine->setVideoProfile(60);
        QVERIFY(m_engine->startScreenShare("880501", 200101, 6001, 0, 15, QRect(0, 0, 100, 100), true, 0));
        QTRY_COMPARE_WITH_TIMEOUT(lines("argument").size(), 1, kWaitMs);
        const QJsonObject argument = lines("argument").first();
        const QByteArray first = indented(record("880501", 200101, 6001, true));
        QCOMPARE(argument.value("argument").toString().toLatin1(), first.toBase64());
        QCOMPARE(argument.value("text").toString().toUtf8(), first);

        const QList<QJsonObject> later {record("880502", 200101, 6002, true),
                                        record(QString(300, QLatin1Char('7')), 200101, 6003, true)};
        for (int i = 0; i < later.size(); ++i) {
            QVERIFY(m_engine->startScreenShare(later[i].value("courseid").toString(), 200101,
                                               later[i].value("sid").toInt(), 0, 15, QRect(), true, 0));
            QTRY_COMPARE_WITH_TIMEOUT(lines("segment").size(), i + 1, kWaitMs);
            const QByteArray bytes = QByteArray::fromBase64(lines("segment").last().value("bytes").toString().toLatin1());
            const QString text = QString::fromUtf8(indented(later[i]));
            QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(text.size() * 2));
            QCOMPARE(bytes.mid(4, text.size() * 2), utf16BigEndian(text));
        }
        QCOMPARE(lines("message").size(), later.size());
        for (const QJsonObject& message : lines("message"))
            QCOMPARE(message.value("name").toString(), QString(KcWindowMessages::ScreenShareInit));
    }

    // A program of that name that never opens its endpoint: the hand-over gives up after the
    // configured wait (as its log line says), or after the default one when the setting is no
    // usable wait.
    void programWithoutEndpointFails_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<int>("boundMs");
        QTest::newRow("set") << QVariant(QStringLiteral("400")) << 400;
        QTest::newRow("not set") << QVariant() << 3000;
        QTest::newRow("not a number") << QVariant(QStringLiteral("soon")) << 3000;
        QTest::newRow("above the limit") << QVariant(QStringLiteral("600000")) << 3000;
    }

    void programWithoutEndpointFails()
    {
        QFETCH(QVariant, setting);
        QFETCH(int, boundMs);
        const QString fake = m_roots.path() + QLatin1Char('/') + QLatin1String(kProgram);
        QFile::remove(fake);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), fake));
        QProcess* process = startProcess(fake, {QStringLiteral("60")});
        QTRY_VERIFY(KcSiblingProcess::find(QLatin1String(kProgram)) == process->processId());

        QCoreApplication::instance()->setProperty("screenShareWaitMs", setting);
        if (setting.isValid() && boundMs == 3000)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^screenShareWaitMs .* is not a wait"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("opened no endpoint within %1 ms$").arg(boundMs)));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!m_engine->startScreenShare("880501", 200101, 6001, 0, 15, QRect(), true, 0));
        const qint64 waited = clock.elapsed();
        QCoreApplication::instance()->setProperty("screenShareWaitMs", QVariant());
        QVERIFY2(waited >= boundMs, qPrintable(QString::number(waited)));
    }

    // The screen sender's set-up, step by step; the result joins every step's.
    void screenSenderSetUp_data()
    {
        QTest::addColumn<bool>("hd");
        QTest::addColumn<QString>("profile");
        QTest::newRow("HD") << true << "setVideoProfile(60, false)";
        QTest::newRow("SD") << false << "setVideoProfile(50, false)";
    }

    void screenSenderSetUp()
    {
        QFETCH(bool, hd);
        QFETCH(QString, profile);
        RtcTestControl::clearCalls();
        QCOMPARE(m_engine->prepareScreenShareSession(hd), 0);
        const QStringList expected {
            R"(setParameters({"rtc.video.web_h264_interop_enable":true,"che.video.web_h264_interop_enable":true}))",
            "enableVideo()",
            "pauseAudio()",
            "disableLastmileTest()",
            "setClientRole(1)",
            R"(setParameters({"rtc.dual_stream_mode":true,"che.video.enableLowBitRateStream":1}))",
            R"(setParameters({"che.video.lowBitRateStreamParameter":{"width":320,"height":180,"frameRate":15,"bitRate":140}}))",
            "setChannelProfile(1)",
            profile,
            "setBool(rtc.audio.mute_peers, true)",
            "setBool(rtc.video.mute_peers, true)",
            R"(setParameters({"che.video.scc_scroll":1}))"};
        QCOMPARE(RtcTestControl::calls().filter(QRegularExpression("^(?!queryInterface)")), expected);

        RtcTestControl::setFault("setChannelProfile", -7);
        QCOMPARE(m_engine->prepareScreenShareSession(hd), -7);
        RtcTestControl::clearFaults();
    }

    // The broadcast ends every running program and leaves the channel alone; without it the
    // engine stops its own capture and leaves.
    void stopScreenShare_data()
    {
        QTest::addColumn<bool>("broadcast");
        QTest::addColumn<bool>("programsEnd");
        QTest::addColumn<QStringList>("engineCalls");
        QTest::newRow("broadcast") << true << true << QStringList();
        QTest::newRow("own capture") << false << false
                                     << QStringList {"stopScreenCapture()", "leaveChannel()"};
    }

    void stopScreenShare()
    {
        QFETCH(bool, broadcast);
        QFETCH(bool, programsEnd);
        QFETCH(QStringList, engineCalls);
        const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kProgram);
        const QString argument = QString::fromLatin1(indented(record("880501", 200101, 6001, false)).toBase64());
        QList<QProcess*> programs {startProcess(program, {argument}), startProcess(program, {argument})};
        for (QProcess* p : programs)
            QTRY_VERIFY_WITH_TIMEOUT(KcWindowMessages::hasEndpoint(p->processId()), kWaitMs);
        m_engine->joinChannel("880501", 200101, QString());

        RtcTestControl control(m_engine->getRtcEngine());
        QTRY_VERIFY(control.isJoined());
        RtcTestControl::clearCalls();
        QCOMPARE(m_engine->stopScreenShare(broadcast), -1);
        QCOMPARE(RtcTestControl::calls({"stopScreenCapture", "leaveChannel"}), engineCalls);
        QTRY_COMPARE(control.isJoined(), broadcast);
        for (QProcess* p : programs)
            QCOMPARE(p->waitForFinished(programsEnd ? kWaitMs : 300), programsEnd);
    }

    // The endpoint passes on the known names only, and drops a connection that sends a longer
    // line; what it ignores leaves it working.
    void endpointIgnoresOtherNames_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("unknown name") << QByteArray("ZQT_SCREENSHARE_PAUSE\n") << false;
        QTest::newRow("known name lower case") << QByteArray("zqt_screenshare_stop\n") << false;
        QTest::newRow("overlong line ending in a name")
            << QByteArray(65 * 4, 'Z') + KcWindowMessages::ScreenShareInit + '\n' << true;
        QTest::newRow("no line end") << QByteArray(4096, 'Z') << true;
    }

    void endpointIgnoresOtherNames()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, dropped);
        const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kProgram);
        const QString argument = QString::fromLatin1(indented(record("880501", 200101, 6001, false)).toBase64());
        QProcess* standIn = startProcess(program, {argument});
        QTRY_VERIFY_WITH_TIMEOUT(KcWindowMessages::hasEndpoint(standIn->processId()), kWaitMs);

        QLocalSocket socket;
        socket.connectToServer(KcWindowMessages::endpointPath(standIn->processId()));
        QVERIFY(socket.waitForConnected());
        socket.write(sent);
        QVERIFY(socket.waitForBytesWritten());
        if (dropped)
            QVERIFY(socket.waitForDisconnected(kWaitMs));
        QVERIFY(KcWindowMessages::post(standIn->processId(), KcWindowMessages::ScreenShareStop));
        QVERIFY(standIn->waitForFinished(kWaitMs));
        QCOMPARE(lines("message").size(), 1);
        QCOMPARE(lines("message").first().value("name").toString(), QString(KcWindowMessages::ScreenShareStop));
    }

    // Desktop capture starts once unless forced; the live push sends one region, or two with a
    // second uid, then the publisher.
    void captureAndLivePush_data()
    {
        QTest::addColumn<EngineCall>("call");
        QTest::addColumn<QStringList>("sdkCalls");
        const QStringList capture {"startScreenCapture(0, 15, null, 3000000)"};
        const QString layout = QStringLiteral(
            "setVideoCompositingLayout({\"appData\":null,\"backgroundColor\":null,\"canvasHeight\":0,"
            "\"canvasWidth\":0,\"regions\":[%1]})");
        const QString region = QStringLiteral("{\"alpha\":1,\"height\":%1,\"renderMode\":1,\"uid\":%2,"
                                              "\"width\":%1,\"x\":%3,\"y\":%3,\"zOrder\":%4}");
        const QString publisher = QStringLiteral(
            "configPublisher({\"bitrate\":3150,\"defaultLayout\":1,\"extraInfo\":\"{\\\"lowDelay\\\":true}\","
            "\"framerate\":24,\"height\":1080,\"injectStreamHeight\":0,\"injectStreamUrl\":null,"
            "\"injectStreamWidth\":0,\"lifecycle\":1,\"owner\":true,\"publishUrl\":\"rtmp://127.0.0.1/live\","
            "\"rawStreamUrl\":null,\"width\":1920})");
        QTest::newRow("desktop capture, again") << EngineCall([](KcEngine& e) {
            return e.startDesktopCapture(false) == 0 && e.startDesktopCapture(false) == -1;
        }) << capture;
        QTest::newRow("desktop capture, forced again") << EngineCall([](KcEngine& e) {
            return e.startDesktopCapture(false) == 0 && e.startDesktopCapture(true) == 0;
        }) << capture + capture;
        QTest::newRow("live push, one region")
            << EngineCall([](KcEngine& e) { return e.startLivePush("rtmp://127.0.0.1/live", 200101, 0) == 0; })
            << QStringList {layout.arg(region.arg(1).arg(200101).arg(0).arg(0)), publisher};
        QTest::newRow("live push, two regions")
            << EngineCall([](KcEngine& e) { return e.startLivePush("rtmp://127.0.0.1/live", 200101, 200102) == 0; })
            << QStringList {layout.arg(region.arg(1).arg(200101).arg(0).arg(0) + ','
                                       + region.arg(0.4).arg(200102).arg(0.6).arg(1)),
                            publisher};
    }

    void captureAndLivePush()
    {
        QFETCH(EngineCall, call);
        QFETCH(QStringList, sdkCalls);
        RtcTestControl::clearCalls();
        QVERIFY(call(*m_engine));
        QCOMPARE(RtcTestControl::calls({"startScreenCapture", "setVideoCompositingLayout", "configPublisher"}),
                 sdkCalls);
    }

private:
    QList<QJsonObject> lines(const QString& kind) const
    {
        QList<QJsonObject> result;
        QFile file(m_recordFile);
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.value("kind").toString() == kind)
                result.append(object);
        }
        return result;
    }

    static QByteArray utf16BigEndian(const QString& text)
    {
        QByteArray bytes;
        for (const QChar c : text) {
            bytes.append(char(c.unicode() >> 8));
            bytes.append(char(c.unicode() & 0xff));
        }
        return bytes;
    }

    QProcess* startProcess(const QString& program, const QStringList& arguments)
    {
        auto* process = new QProcess;
        m_processes.append(process);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(program, arguments);
        process->waitForStarted();
        return process;
    }

    KcTestRoots m_roots;
    std::unique_ptr<KcEngine> m_engine;
    QList<QProcess*> m_processes;
    QString m_recordFile;
    int m_run = 0;
};

QTEST_GUILESS_MAIN(TestScreenShare)
#include "tst_screenshare.moc"
