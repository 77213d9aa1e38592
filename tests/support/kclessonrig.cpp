/*
 * Runs a whole lesson on one machine and steers it through the classrooms' probes. start() brings
 * up the broker, then the back end, then both classroom programs, in that order because
 * newClassroom() copies the ports and URL of what already runs into each program's settings.
 * enterCourse() then sends the speaker and the listener into a course and polls their scenario
 * until the teaching screens show. A step that fails leaves its reason through fail(), and stop()
 * takes everything down in reverse order.
 */
#include "kclessonrig.h"

#include "kceventwait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>

namespace {

const char kRelayUser[] = "wb_relay";
const char kServicesUser[] = "classroom-services";
const char kMainScenario[] = "ID_SCENARIO_MAIN";
const char kSpeakerScenario[] = "ID_SCENARIO_SPEAKERTEACH";
const char kListenerScenario[] = "ID_SCENARIO_LISTENERTEACH";
const char kDailyCourseTitle[] = "Reading: the daily class";
const char kSchoolName[] = "Varon Demo School";
const char kListenerClassroom[] = "Listener Classroom 2";
const char kListenerName[] = "Zhao Min";
const char kSecondListenerClassroom[] = "Listener Classroom 3";
const char kSecondListenerName[] = "Chen Jie";
// Sent as "type" in the enterCourse request, and also decides which teaching scenario enter()
// waits for.
constexpr int kSpeakerType = 1;
constexpr int kListenerType = 2;

// The prefix, a dash and a random 64-bit number as 16 zero-padded hex digits: 255 with "relay"
// gives "relay-00000000000000ff". It holds no colon or line break, so it fits the name:password
// lines KcMosquitto writes.
QString randomPassword(const char* prefix)
{
    return QString::fromLatin1(prefix) + QStringLiteral("-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

// A given folder wins, then a time-stamped one under KC_LESSON_KEEP, then the temporary one.
// m_tempDir is declared before m_folder, so its path is ready here; keep that order.
KcLessonRig::KcLessonRig(const QString& folder)
    : m_folder(!folder.isEmpty() ? folder
               : qEnvironmentVariableIsEmpty("KC_LESSON_KEEP")
                       ? m_tempDir.path()
                       : QDir(qEnvironmentVariable("KC_LESSON_KEEP")).filePath(QString::number(QDateTime::currentMSecsSinceEpoch())))
    , m_relayPassword(randomPassword("relay"))
    , m_servicesPassword(randomPassword("services"))
{
}

// Stops the programs while every member still exists; m_tempDir, declared first, is destroyed
// last, after the programs that write into it.
KcLessonRig::~KcLessonRig()
{
    stop();
}

// Returns false so that a failing step can record its reason and leave in one statement. Only the
// latest reason is kept.
bool KcLessonRig::fail(const QString& error)
{
    m_error = error;
    return false;
}

bool KcLessonRig::startServices()
{
    m_broker = std::make_unique<KcMosquitto>();
    m_broker->useShippedConfig();
    // Users must be set before the broker starts, since its password file is written during
    // start().
    m_broker->setUsers({{QString::fromLatin1(kRelayUser), m_relayPassword},
                        {QString::fromLatin1(kServicesUser), m_servicesPassword}});
    if (!m_broker->start())
        return fail(QStringLiteral("broker: ") + m_broker->errorString());

    m_services = std::make_unique<KcClassroomServices>();
    // Needs the broker already running: its port is chosen only when it starts.
    m_services->useBroker(*m_broker, QString::fromLatin1(kServicesUser), m_servicesPassword);
    m_services->setExtraArguments({"--daytime-port", "0"});
    m_services->setLogFile(m_folder + QStringLiteral("/classroom-services.log"));
    if (!m_services->start())
        return fail(QStringLiteral("classroom-services: ") + m_services->errorString());
    return true;
}

// Null until newClassroom() has made a relay under that name, which it does only with broker
// relays on.
KcFaultProxy* KcLessonRig::faultProxy(const QString& name) const
{
    const auto found = m_proxies.find(name);
    return found == m_proxies.end() ? nullptr : found->second.get();
}

// The settings are a snapshot: a display or relay switch set later does not reach a classroom
// already made. Without a back end or broker the URL stays empty and the ports 0.
std::unique_ptr<KcClassroomProcess> KcLessonRig::newClassroom(const QString& name, const QString& deviceId)
{
    KcClassroomProcess::Settings settings;
    settings.folder = m_folder + QLatin1Char('/') + name;
    settings.deviceId = deviceId;
    settings.servicesUrl = m_services ? m_services->baseUrl() : QString();
    settings.brokerPort = m_broker ? m_broker->port() : 0;
    if (m_brokerRelays && m_broker) {
        // Looking up a new name adds an empty entry, filled just below. A second classroom of the
        // same name reuses the relay, so a pointer got from faultProxy() stays valid.
        std::unique_ptr<KcFaultProxy>& proxy = m_proxies[name];
        if (!proxy) {
            proxy = std::make_unique<KcFaultProxy>(QHostAddress::LocalHost, m_broker->port());
            if (!proxy->start())
                qWarning("lesson rig: the broker relay of %s did not start", qPrintable(name));
        }
        settings.brokerPort = proxy->port();
    }
    settings.relayUser = QString::fromLatin1(kRelayUser);
    settings.relayPassword = m_relayPassword;
    settings.rtcBusDir = rtcBusDir();
    settings.display = m_displays.value(name);
    settings.daytimePort = m_services ? m_services->daytimePort() : 0;
    return std::make_unique<KcClassroomProcess>(settings);
}

bool KcLessonRig::start(int timeoutMs)
{
    if (!QDir().mkpath(rtcBusDir()))
        return fail(QStringLiteral("cannot make ") + rtcBusDir());
    // Owner-only access, whatever the umask gave the folder when mkpath() made it.
    QFile::setPermissions(rtcBusDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!startServices())
        return false;
    m_speaker = newClassroom(QStringLiteral("speaker"), QString::fromLatin1(SpeakerDevice));
    m_listener = newClassroom(QStringLiteral("listener"), QString::fromLatin1(ListenerDevice));
    // Both are started before either is waited for, so their start-ups overlap. The timeout counts
    // per classroom: the two waits together may take twice timeoutMs.
    for (KcClassroomProcess* classroom : {m_speaker.get(), m_listener.get()}) {
        if (!classroom->start())
            return fail(classroom->errorString());
    }
    for (KcClassroomProcess* classroom : {m_speaker.get(), m_listener.get()}) {
        if (!classroom->waitForHome(timeoutMs))
            return fail(classroom->errorString());
    }
    return true;
}

// A state without a scenario, or no answer at all, gives an empty string; it matches no scenario
// id, so the waiting loops simply ask again.
QString KcLessonRig::scenarioOf(const KcClassroomProcess& classroom)
{
    return classroom.probe().ask({{"cmd", "state"}}).value("scenario").toString();
}

QJsonObject KcLessonRig::dailyCourse(const QDate& day, const QTime& start, const QTime& end, bool secondListener)
{
    // The record carries times as strings of seconds since the epoch, taken from local time: 23:59
    // on 1 January 1970 in UTC becomes "86340".
    const auto seconds = [&day](const QTime& time) { return QString::number(QDateTime(day, time).toSecsSinceEpoch()); };
    QJsonArray members{QJsonObject{{"r_uid", ListenerUid},
                                   {"e_code", ListenerUid},
                                   {"defaultSchoolName", kSchoolName},
                                   {"c_name", kListenerClassroom},
                                   {"realname", kListenerName}}};
    if (secondListener)
        members.append(QJsonObject{{"r_uid", SecondListenerUid},
                                   {"e_code", SecondListenerUid},
                                   {"defaultSchoolName", kSchoolName},
                                   {"c_name", kSecondListenerClassroom},
                                   {"realname", kSecondListenerName}});
    return QJsonObject{{"sc_id", DailyCourseId},
                       {"sc_course_number", DailyCourseNumber},
                       {"title", kDailyCourseTitle},
                       {"sc_type", "1"},
                       {"sc_start_time", seconds(start)},
                       {"sc_end_time", seconds(end)},
                       {"sc_status", "2"},
                       {"sm_member_status", "1"},
                       {"e_code", SpeakerUid},
                       // The members as a back end lists them: the listener classrooms join as such.
                       {"member", members}};
}

QDateTime KcLessonRig::runningCourseEnd()
{
    return QDateTime(QDate::currentDate().addDays(1), QTime(23, 59));
}

QJsonObject KcLessonRig::runningCourse(bool secondListener)
{
    QJsonObject course = dailyCourse(QDate::currentDate(), QTime(0, 0), QTime(23, 59), secondListener);
    // Replaces the end set above: dailyCourse() puts start and end on the same day, so an end on
    // the next day has to be written in afterwards.
    course.insert("sc_end_time", QString::number(runningCourseEnd().toSecsSinceEpoch()));
    return course;
}

bool KcLessonRig::enterCourse(const QJsonObject& course, int timeoutMs)
{
    if (!m_speaker || !m_listener)
        return fail(QStringLiteral("the lesson is not started"));
    // Both must be home before either is asked, so a listener that is not ready fails the step
    // before the speaker has entered.
    for (KcClassroomProcess* classroom : {m_speaker.get(), m_listener.get()}) {
        if (!kcWaitFor([&] { return scenarioOf(*classroom) == QLatin1String(kMainScenario); }, timeoutMs, 250))
            return fail(QStringLiteral("%1 is not home: %2").arg(classroom->folder(), scenarioOf(*classroom)));
    }
    // The listener is asked only once the speaker's teaching screen shows; if the speaker fails,
    // the listener stays home and the speaker's error is kept.
    return enter(*m_speaker, QString::fromLatin1(SpeakerUid), kSpeakerType, course, timeoutMs)
           && enter(*m_listener, QString::fromLatin1(ListenerUid), kListenerType, course, timeoutMs);
}

// Three waits in a row, each with the full timeoutMs: home, course taken, teaching screen shown.
bool KcLessonRig::enter(KcClassroomProcess& classroom, const QString& uid, int type, const QJsonObject& course,
                        int timeoutMs)
{
    if (!kcWaitFor([&] { return scenarioOf(classroom) == QLatin1String(kMainScenario); }, timeoutMs, 250))
        return fail(QStringLiteral("%1 is not home: %2").arg(classroom.folder(), scenarioOf(classroom)));
    const QJsonObject request{{"cmd", "enterCourse"}, {"uid", uid}, {"type", type}, {"course", course}};
    QJsonObject answer;
    // Asked again only when refused: an unanswered request may still have been taken.
    const auto takenOrUnanswered = [&] {
        answer = classroom.probe().ask(request);
        // An empty answer ends the wait like an accepted one; the scenario wait below then settles
        // whether the course was really entered.
        return answer.isEmpty() || answer.value("ok").toBool();
    };
    if (!kcWaitFor(takenOrUnanswered, timeoutMs, 500))
        return fail(QStringLiteral("%1 did not take the course: %2").arg(classroom.folder(), answer.value("error").toString()));
    const char* scenario = type == kSpeakerType ? kSpeakerScenario : kListenerScenario;
    if (!kcWaitFor([&] { return scenarioOf(classroom) == QLatin1String(scenario); }, timeoutMs, 250))
        return fail(QStringLiteral("%1 did not reach %2 (at %3)").arg(classroom.folder(), QLatin1String(scenario), scenarioOf(classroom)));
    return true;
}

// Clients go before the servers they talk to. The null checks let it run after a start() that
// failed half-way, and the objects stay, so the accessors still work afterwards.
void KcLessonRig::stop()
{
    for (auto* classroom : {&m_listener, &m_speaker}) {
        if (*classroom)
            (*classroom)->stop();
    }
    if (m_services)
        m_services->stop();
    if (m_broker)
        m_broker->stop();
}
