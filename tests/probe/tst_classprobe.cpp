// The classroom program's test probe, loaded into the real VaronClass from outside: its answers at
// the home screen and in a speaker lesson of the demo's all-day course, its refusals of bad requests, and
// its absence without the variable.
#include "kcclassroomservices.h"
#include "kcinstalledprogram.h"
#include "kcmosquitto.h"
#include "kctestroots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// The demo's speaker classroom.
const char kDeviceId[] = "7315940263";
// Kept as text because the course record and the "uid" property carry it that way; the engine,
// user and tile checks convert it with toInt(), since those report it as a number.
const char kUid[] = "200101";
// This pair is used twice in initTestCase(), as a broker account and in wbrelay.ini, and the two
// must agree for the relay to log in.
const char kRelayUser[] = "wb_relay";
const char kRelayPassword[] = "relay-3f7a0c52";
// A second broker account, separate from the relay's, which the test's back end logs in with.
const char kServicesUser[] = "classroom-services";
const char kServicesPassword[] = "services-6b19e2d4";
// The local RTC layer takes any well-formed application id.
const char kRtcAppId[] = "0123456789abcdef0123456789abcdef";

// Progress is read from the program's log, so these two texts must stay equal to what it writes;
// otherwise the waits run into their time limits.
const char kHomeShown[] = "home scenario: window shown";
const char kLoopStarted[] = "VaronClass: event loop started";
// Window class names as the meta-object reports them, since the probe finds and lists windows by
// class.
const char kHomeWindow[] = "KcClassRoomHomeWgt";
const char kPanelWindow[] = "KcThumbnail";
const char kUserListWindow[] = "KcUserListWidget";
// The demo's all-day course, in which this classroom speaks and the other one listens.
const char kDailyCourse[] = "5003";
// The number, not the id above, names the RTC channel and appears in the "courseid" property.
const char kDailyCourseNumber[] = "880503";
// Limits one wait, not a whole answer: askLine() starts a new wait whenever part of a line has
// arrived.
constexpr int kAnswerTimeoutMs = 15000;

// One connection to a probe socket: a request line out, an answer line back.
class ProbeConnection
{
public:
    bool connectTo(const QString& path)
    {
        m_socket.connectToServer(path);
        return m_socket.waitForConnected(kAnswerTimeoutMs);
    }
    // Sends the bytes as they are, so the caller supplies the newline and can send broken requests
    // on purpose. Answers carry no id and are paired with requests by order alone. A lost
    // connection or a timeout gives an empty object, whose "ok" reads as false.
    QJsonObject askLine(const QByteArray& line)
    {
        m_socket.write(line);
        m_socket.flush();
        // One readyRead may bring only part of a long answer, such as a widget list, so reading
        // waits for the newline.
        while (!m_socket.canReadLine()) {
            // After a disconnect, a complete line already received is still read; only an empty
            // buffer ends the call here.
            if (m_socket.state() != QLocalSocket::ConnectedState && !m_socket.bytesAvailable())
                return {};
            if (!m_socket.waitForReadyRead(kAnswerTimeoutMs))
                break;
        }
        return QJsonDocument::fromJson(m_socket.readLine()).object();
    }
    QJsonObject ask(const QJsonObject& request)
    {
        // Compact form has no line breaks inside. Indented JSON would reach the probe as several
        // lines and so as several requests.
        return askLine(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    }
    QLocalSocket& socket() { return m_socket; }

private:
    QLocalSocket m_socket;
};

} // namespace

// Qt Test runs the slots in declaration order, and these depend on it: one program started in
// initTestCase() is shared, the first tests need it at the home screen, the lesson leaves that
// screen, and the last test replaces the program with one that has no probe.
class TstClassProbe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void stateAndWidgetsAtHome();
    void badRequests_data();
    void badRequests();
    void overlongLineClosesTheConnection();
    void speakerLessonThroughTheProbe();
    void noProbeWithoutTheVariable();

private:
    QString appFolder() const { return m_roots.path() + "/app"; }
    QString logFolder() const { return m_roots.dataRoot() + "/VaClass/VaronClass/Log"; }
    // Must match what KcProbeServer::socketPathFor() builds for a program file called VaronClass.
    QString socketPath() const { return m_roots.runtimeDir() + "/kcprobe-VaronClass.sock"; }
    std::unique_ptr<QProcess> start(bool probe);
    void stop(std::unique_ptr<QProcess>& program);

    // Declared first and so destroyed last: the folders outlive the broker, the services and the
    // program that use them.
    KcTestRoots m_roots;
    KcMosquitto m_broker;
    std::unique_ptr<KcClassroomServices> m_services;
    std::unique_ptr<QProcess> m_program;
    // Stays open from initTestCase() until the last test, so it also shows that refused requests
    // do not cost the connection.
    ProbeConnection m_probe;
};

// The order is fixed by what each step needs: the services need the running broker, both ini files
// need the addresses of the two, and the program needs all the files and the environment in place
// before it starts.
void TstClassProbe::initTestCase()
{
    QVERIFY(m_roots.isValid());
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on the display of the test command (xvfb-run)");
    m_broker.useShippedConfig();
    m_broker.setUsers({{QString::fromLatin1(kRelayUser), QString::fromLatin1(kRelayPassword)},
                       {QString::fromLatin1(kServicesUser), QString::fromLatin1(kServicesPassword)}});
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    m_services = std::make_unique<KcClassroomServices>();
    m_services->useBroker(m_broker, QString::fromLatin1(kServicesUser), QString::fromLatin1(kServicesPassword));
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));

    QString error;
    // The addresses are known only now that broker and services run. The [Log] section matters
    // too, because the later waits read the program's log.
    QVERIFY2(kcInstallProgram(KC_VARONCLASS, appFolder(),
                              "[Log]\nNeedLog=1\nLevel=Debug\n\n[versionInformation]\nversion=1.0.0\nprojectName=VaronClass\nssHost="
                                  + m_services->baseUrl().toUtf8() + "\n\n[userAction]\nNeedAction=0\n\n[deployment]\nrtcAppId="
                                  + kRtcAppId + "\nimBrokerHost="
                                  + m_broker.host().toUtf8() + "\nimBrokerPort=" + QByteArray::number(m_broker.port()) + "\n",
                              &error),
             qPrintable(error));
    QFile relay(m_roots.path() + "/wbrelay.ini");
    QVERIFY(relay.open(QIODevice::WriteOnly));
    relay.write("[wbrelay]\nserviceUrl=" + m_services->baseUrl().toUtf8() + "\nbrokerHost=" + m_broker.host().toUtf8()
                + "\nbrokerPort=" + QByteArray::number(m_broker.port()) + "\nbrokerUser=" + kRelayUser
                + "\nbrokerPassword=" + kRelayPassword + "\nstoreFolder=" + m_roots.path().toUtf8() + "\n");
    relay.close();
    // The file holds a password, so group and others lose access to it.
    QVERIFY(relay.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Changes this process's own environment. start() copies that environment, so this has to come
    // before it, and the second program started in the last test gets the variable as well.
    qputenv("KC_WBRELAY_INI", (m_roots.path() + "/wbrelay.ini").toUtf8());

    const QString deviceFolder = m_roots.dataRoot() + "/VaronClassDeviceInfo";
    QVERIFY(QDir().mkpath(deviceFolder));
    QFile deviceInfo(deviceFolder + "/deviceInfo.ini");
    QVERIFY(deviceInfo.open(QIODevice::WriteOnly));
    deviceInfo.write("[deviceInfo]\ndeviceId=" + QByteArray(kDeviceId) + "\n");
    deviceInfo.close();

    m_program = start(true);
    QVERIFY(m_program);
    // The home screen is awaited before the socket is tried, because connectTo() makes a single
    // attempt. On failure the last 3000 bytes of the log become the message.
    QTRY_VERIFY2_WITH_TIMEOUT(kcReadLogs(logFolder()).contains(kHomeShown), kcReadLogs(logFolder()).right(3000).constData(),
                              60000);
    QVERIFY(m_probe.connectTo(socketPath()));
    // Passes only if none of the four bits is set: mode 0600 passes, while 0660 fails on both
    // group bits.
    QVERIFY(!(QFileInfo(socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup)));
}

void TstClassProbe::cleanupTestCase()
{
    stop(m_program);
}

// Returns null when the program does not start within ten seconds; callers check the pointer
// before they go on.
std::unique_ptr<QProcess> TstClassProbe::start(bool probe)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set with and without the probe. The last test therefore shows that the variable alone
    // decides, not a plug-in that was never loaded.
    environment.insert("QT_QPA_GENERIC_PLUGINS", "kcclassprobe");
    environment.insert("QT_PLUGIN_PATH", KC_PROBE_PLUGIN_DIR);
    // The remove() in the other branch covers a test run whose own environment already has the
    // variable.
    if (probe)
        environment.insert("KC_TEST_PROBE", m_roots.path() + "/artifacts");
    else
        environment.remove("KC_TEST_PROBE");
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(environment);
    program->setProgram(appFolder() + "/VaronClass");
    program->setWorkingDirectory(m_roots.path());
    // Both streams share one file. Append mode keeps them from overwriting each other and keeps
    // the first program's output when the second one starts.
    program->setStandardOutputFile(m_roots.path() + "/program-output.txt", QIODevice::Append);
    program->setStandardErrorFile(m_roots.path() + "/program-output.txt", QIODevice::Append);
    program->start();
    if (!program->waitForStarted(10000))
        return nullptr;
    return program;
}

// Accepts a null or already ended program, so it can be called after a failed start or twice. The
// pointer is kept, not reset.
void TstClassProbe::stop(std::unique_ptr<QProcess>& program)
{
    if (!program || program->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(program->processId()), SIGTERM);
    // SIGTERM gets 15 seconds to work, then the process is killed and awaited for 5 more, so a
    // hanging program delays the run by 20 seconds at the most.
    if (!program->waitForFinished(15000)) {
        program->kill();
        program->waitForFinished(5000);
    }
}

void TstClassProbe::stateAndWidgetsAtHome()
{
    const QJsonObject state = m_probe.ask({{"cmd", "state"}});
    QVERIFY2(state.value("ok").toBool(), QJsonDocument(state).toJson().constData());
    QCOMPARE(state.value("scenario").toString(), QStringLiteral("ID_SCENARIO_MAIN"));
    QCOMPARE(state.value("properties").toObject().value("uid").toString(), QString::fromLatin1(kUid));
    QVERIFY(state.value("windows").toArray().contains(QString::fromLatin1(kHomeWindow)));
    QCOMPARE(state.value("users").toArray(), QJsonArray());
    // No lesson yet: no engine is in a channel.
    QVERIFY(state.value("rtc").isArray());
    // The default is true, so an engine entry without "joined" fails here instead of passing as
    // not joined.
    for (const QJsonValue& engine : state.value("rtc").toArray())
        QCOMPARE(engine.toObject().value("joined").toBool(true), false);

    // The course page comes once the back end is found online.
    const auto widgetList = [this] {
        // A refusal has no "widgets" member and gives an empty array, which the polling below
        // treats as "not there yet".
        return m_probe.ask({{"cmd", "widgets"}, {"window", kHomeWindow}}).value("widgets").toArray();
    };
    const auto hasCoursePage = [](const QJsonArray& list) {
        for (const QJsonValue& entry : list) {
            if (entry.toObject().value("class").toString() == QLatin1String("KcCenterCefWidget"))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(hasCoursePage(widgetList()), 30000);
    // Asked again because the waiting macro does not hand back the list it checked.
    const QJsonArray list = widgetList();
    // The probe puts the window itself ahead of its descendants, so the first entry describes the
    // home window.
    const QJsonObject window = list.first().toObject();
    QCOMPARE(window.value("objectName").toString(), QString::fromLatin1(kHomeWindow));
    QCOMPARE(window.value("class").toString(), QString::fromLatin1(kHomeWindow));
    QCOMPARE(window.value("visible").toBool(), true);
    for (const QJsonValue& entry : list) {
        const QJsonObject widget = entry.toObject();
        // Checks that the keys are present, not their values: many widgets rightly have an empty
        // text or style sheet.
        for (const char* key : {"objectName", "ID", "class", "text", "visible", "enabled", "styleSheet"})
            QVERIFY2(widget.contains(QLatin1String(key)), key);
    }

    // The clock seam and a picture of the window.
    QVERIFY(m_probe.ask({{"cmd", "clock"}, {"time", "2026-03-02T09:59:56"}}).value("ok").toBool());
    const QJsonObject grab = m_probe.ask({{"cmd", "grab"}, {"window", kHomeWindow}, {"name", "home"}});
    QVERIFY2(grab.value("ok").toBool(), QJsonDocument(grab).toJson().constData());
    // QImage is null for a missing file as well as for an unreadable one, so this covers both.
    QVERIFY(!QImage(m_roots.path() + "/artifacts/home.png").isNull());
}

// Every row carries its own newline because askLine() adds none; without it the probe would keep
// waiting for the end of the line.
void TstClassProbe::badRequests_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("not JSON") << QByteArray("{\"cmd\": \"state\"\n");
    QTest::newRow("not an object") << QByteArray("[\"state\"]\n");
    QTest::newRow("unknown command") << QByteArray("{\"cmd\": \"format-disk\"}\n");
    QTest::newRow("unknown window") << QByteArray("{\"cmd\": \"widgets\", \"window\": \"NoSuchWindow\"}\n");
    QTest::newRow("unknown widget") << QByteArray("{\"cmd\": \"click\", \"name\": \"no-such-button\"}\n");
    // The index is checked before any widget is looked for, so the row does not depend on a
    // backWidget being on screen.
    QTest::newRow("negative index") << QByteArray("{\"cmd\": \"click\", \"name\": \"backWidget\", \"index\": -1}\n");
    QTest::newRow("close unknown window") << QByteArray("{\"cmd\": \"close\", \"window\": \"NoSuchWindow\"}\n");
    QTest::newRow("bad time") << QByteArray("{\"cmd\": \"clock\", \"time\": \"tomorrow\"}\n");
    // The uid and the type are valid here, which leaves the course as the one reason for the
    // refusal.
    QTest::newRow("course not an object") << QByteArray("{\"cmd\": \"enterCourse\", \"uid\": \"200101\", \"type\": 1, \"course\": \"x\"}\n");
    // The window does exist, so only the name can be refused.
    QTest::newRow("picture name with a path") << QByteArray("{\"cmd\": \"grab\", \"window\": \"KcClassRoomHomeWgt\", \"name\": \"../home\"}\n");
}

void TstClassProbe::badRequests()
{
    QFETCH(QByteArray, line);
    const QJsonObject answer = m_probe.askLine(line);
    // Compared with a JSON false, since a missing "ok" is undefined and fails here, whereas
    // toBool() would turn it into false.
    QCOMPARE(answer.value("ok"), QJsonValue(false));
    QVERIFY(!answer.value("error").toString().isEmpty());
    // The connection stays usable and the program stays home.
    QCOMPARE(m_probe.ask({{"cmd", "state"}}).value("scenario").toString(), QStringLiteral("ID_SCENARIO_MAIN"));
    // Pictures go to the "artifacts" folder, so "../home" would have put the file exactly here,
    // one level up.
    QVERIFY(!QFile::exists(m_roots.path() + "/home.png"));
}

// Uses a connection of its own, because the probe closes it and the later tests still need
// m_probe.
void TstClassProbe::overlongLineClosesTheConnection()
{
    ProbeConnection connection;
    QVERIFY(connection.connectTo(socketPath()));
    // 65 * 1024 is 66560 bytes before the newline. The refusal must still arrive as an answer
    // before the connection ends.
    const QJsonObject answer = connection.askLine(QByteArray(65 * 1024, 'x') + '\n');
    QCOMPARE(answer.value("ok"), QJsonValue(false));
    QTRY_COMPARE_WITH_TIMEOUT(connection.socket().state(), QLocalSocket::UnconnectedState, kAnswerTimeoutMs);
    // Others' connections and the program go on.
    QVERIFY(m_probe.ask({{"cmd", "state"}}).value("ok").toBool());
}

namespace {

// The daily course as the back end lists it today (its course page hands this record over).
QJsonObject dailyCourse(const QDate& day)
{
    // Local time as Unix seconds in text form, like the other values of the record.
    const auto seconds = [&day](const QTime& time) { return QString::number(QDateTime(day, time).toSecsSinceEpoch()); };
    return QJsonObject{{"sc_id", kDailyCourse},
                       {"sc_course_number", kDailyCourseNumber},
                       {"title", "Reading: the daily class"},
                       {"sc_type", "1"},
                       {"sc_start_time", seconds(QTime(0, 0))},
                       // Tomorrow's end: a run near midnight does not see the class end.
                       {"sc_end_time", QString::number(QDateTime(day.addDays(1), QTime(23, 59)).toSecsSinceEpoch())},
                       {"sc_status", "2"},
                       {"sm_member_status", "1"},
                       {"e_code", kUid}};
}

// JSON comparison respects types: the number 200101 does not match the text "200101". Callers pass
// the type the probe reports; no match gives an empty object.
QJsonObject entryOf(const QJsonArray& list, const char* key, const QJsonValue& value)
{
    for (const QJsonValue& entry : list) {
        if (entry.toObject().value(QLatin1String(key)) == value)
            return entry.toObject();
    }
    return {};
}

} // namespace

void TstClassProbe::speakerLessonThroughTheProbe()
{
    // Read once, so the probe's clock and the course record share one day even if midnight passes
    // during the test.
    const QDate today = QDate::currentDate();
    QVERIFY(m_probe.ask({{"cmd", "clock"}, {"time", QDateTime(today, QTime(12, 0)).toString(Qt::ISODate)}})
                    .value("ok")
                    .toBool());
    // Handed over once the course page is there (it comes when the back end is found online).
    const QJsonObject enter{{"cmd", "enterCourse"}, {"uid", kUid}, {"type", 1}, {"course", dailyCourse(today)}};
    // A "no course page" refusal is expected at first and simply leads to another request.
    QTRY_VERIFY_WITH_TIMEOUT(m_probe.ask(enter).value("ok").toBool(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.ask({{"cmd", "state"}}).value("scenario").toString(),
                              QStringLiteral("ID_SCENARIO_SPEAKERTEACH"), 30000);

    // The speaker's engine joins the course's channel as a broadcaster, at 1920x1080 and 24 fps: the
    // HD setting is on by default (only a listener classroom joins at 640x360).
    const auto joinedEngine = [this] {
        for (const QJsonValue& engine : m_probe.ask({{"cmd", "state"}}).value("rtc").toArray()) {
            if (engine.toObject().value("joined").toBool())
                return engine.toObject();
        }
        return QJsonObject();
    };
    // Joining follows the scenario change with a delay of its own, so it gets its own wait; the
    // whole state is the message on failure.
    QTRY_VERIFY2_WITH_TIMEOUT(!joinedEngine().isEmpty(), QJsonDocument(m_probe.ask({{"cmd", "state"}})).toJson().constData(),
                              30000);
    const QJsonObject engine = joinedEngine();
    QCOMPARE(engine.value("channel").toString(), QString::fromLatin1(kDailyCourseNumber));
    QCOMPARE(engine.value("uid").toInt(), QString::fromLatin1(kUid).toInt());
    QCOMPARE(engine.value("clientRole").toInt(), 1);
    const QJsonObject encoder = engine.value("encoder").toObject();
    QCOMPARE(encoder.value("width").toInt(), 1920);
    QCOMPARE(encoder.value("height").toInt(), 1080);
    QCOMPARE(encoder.value("frameRate").toInt(), 24);

    // The users: this classroom speaks (role 0), present, its hand down, nothing muted.
    const QJsonObject state = m_probe.ask({{"cmd", "state"}});
    // The property holds the course number 880503, not the course id 5003.
    QCOMPARE(state.value("properties").toObject().value("courseid").toString(), QString::fromLatin1(kDailyCourseNumber));
    const QJsonArray users = state.value("users").toArray();
    const QJsonObject speaker = entryOf(users, "uid", QString::fromLatin1(kUid).toInt());
    QVERIFY2(!speaker.isEmpty(), QJsonDocument(users).toJson().constData());
    // Zero is the expected value and also what toInt() gives for a missing key; the default of -1
    // makes a missing key fail.
    QCOMPARE(speaker.value("role").toInt(-1), 0);
    QCOMPARE(speaker.value("status").toInt(-1), 0);
    QCOMPARE(speaker.value("hand"), QJsonValue(false));
    QCOMPARE(speaker.value("audioMuted"), QJsonValue(false));
    QCOMPARE(speaker.value("videoMuted"), QJsonValue(false));
    QCOMPARE(speaker.value("source").toString(), QStringLiteral("ID_VIDEO_SCENARIO_TEACHER"));

    // The panel's first tile shows this classroom; the listeners' tiles wait for their classrooms.
    const QJsonArray tiles = state.value("tiles").toArray();
    // Guards the first() below, which needs a tile in the list.
    QVERIFY2(!tiles.isEmpty(), QJsonDocument(state).toJson().constData());
    const QJsonObject own = tiles.first().toObject();
    QCOMPARE(own.value("window").toString(), QString::fromLatin1(kPanelWindow));
    QCOMPARE(own.value("holder").toString(), QStringLiteral("KcThumbnailListItem"));
    QCOMPARE(own.value("uid").toInt(), QString::fromLatin1(kUid).toInt());
    // Starts after the own tile. A missing uid would read as 0 and fail too, as only -1 stands for
    // nobody.
    for (int i = 1; i < tiles.size(); ++i)
        QCOMPARE(tiles.at(i).toObject().value("uid").toInt(), -1);

    // A click on the panel's list button opens the user list, as a real click does.
    QVERIFY(!state.value("windows").toArray().contains(QString::fromLatin1(kUserListWindow)));
    const QJsonObject click = m_probe.ask({{"cmd", "click"}, {"window", kPanelWindow}, {"name", "KcSpeakerListBtn"}});
    QVERIFY2(click.value("ok").toBool(), QJsonDocument(click).toJson().constData());
    // Polled because the window may appear after the click has been answered; "windows" lists
    // visible ones only.
    QTRY_VERIFY_WITH_TIMEOUT(m_probe.ask({{"cmd", "state"}}).value("windows").toArray().contains(QString::fromLatin1(kUserListWindow)),
                             kAnswerTimeoutMs);
}

// Has to stay last, as it ends the shared program and its connection.
void TstClassProbe::noProbeWithoutTheVariable()
{
    m_probe.socket().disconnectFromServer();
    stop(m_program);
    // A socket file left by the first program would look like one made by the second, so it is
    // removed before that starts.
    QFile::remove(socketPath());
    // The log still holds the first program's start. Counting tells the two apart: with one start
    // logged before, the wait ends at two.
    const qsizetype loopsBefore = kcReadLogs(logFolder()).count(kLoopStarted);
    m_program = start(false);
    QVERIFY(m_program);
    // The plug-in is made before the event loop starts: by then its socket would be there.
    QTRY_VERIFY_WITH_TIMEOUT(kcReadLogs(logFolder()).count(kLoopStarted) > loopsBefore, 60000);
    QVERIFY(!QFile::exists(socketPath()));
}

QTEST_MAIN(TstClassProbe)
#include "tst_classprobe.moc"
