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
constexpr int kSpeakerType = 1;
constexpr int kListenerType = 2;

QString randomPassword(const char* prefix)
{
    return QString::fromLatin1(prefix) + QStringLiteral("-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

KcLessonRig::KcLessonRig(const QString& folder)
    : m_folder(folder.isEmpty() ? m_tempDir.path() : folder)
    , m_relayPassword(randomPassword("relay"))
    , m_servicesPassword(randomPassword("services"))
{
}

KcLessonRig::~KcLessonRig()
{
    stop();
}

bool KcLessonRig::fail(const QString& error)
{
    m_error = error;
    return false;
}

bool KcLessonRig::startServices()
{
    m_broker = std::make_unique<KcMosquitto>();
    m_broker->useShippedConfig();
    m_broker->setUsers({{QString::fromLatin1(kRelayUser), m_relayPassword},
                        {QString::fromLatin1(kServicesUser), m_servicesPassword}});
    if (!m_broker->start())
        return fail(QStringLiteral("broker: ") + m_broker->errorString());

    m_services = std::make_unique<KcClassroomServices>();
    m_services->useBroker(*m_broker, QString::fromLatin1(kServicesUser), m_servicesPassword);
    m_services->setExtraArguments({"--daytime-port", "0"});
    m_services->setLogFile(m_folder + QStringLiteral("/classroom-services.log"));
    if (!m_services->start())
        return fail(QStringLiteral("classroom-services: ") + m_services->errorString());
    return true;
}

std::unique_ptr<KcClassroomProcess> KcLessonRig::newClassroom(const QString& name, const QString& deviceId) const
{
    KcClassroomProcess::Settings settings;
    settings.folder = m_folder + QLatin1Char('/') + name;
    settings.deviceId = deviceId;
    settings.servicesUrl = m_services ? m_services->baseUrl() : QString();
    settings.brokerPort = m_broker ? m_broker->port() : 0;
    settings.relayUser = QString::fromLatin1(kRelayUser);
    settings.relayPassword = m_relayPassword;
    settings.rtcBusDir = rtcBusDir();
    settings.daytimePort = m_services ? m_services->daytimePort() : 0;
    return std::make_unique<KcClassroomProcess>(settings);
}

bool KcLessonRig::start(int timeoutMs)
{
    if (!QDir().mkpath(rtcBusDir()))
        return fail(QStringLiteral("cannot make ") + rtcBusDir());
    QFile::setPermissions(rtcBusDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!startServices())
        return false;
    m_speaker = newClassroom(QStringLiteral("speaker"), QString::fromLatin1(SpeakerDevice));
    m_listener = newClassroom(QStringLiteral("listener"), QString::fromLatin1(ListenerDevice));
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

QString KcLessonRig::scenarioOf(const KcClassroomProcess& classroom)
{
    return classroom.probe().ask({{"cmd", "state"}}).value("scenario").toString();
}

QJsonObject KcLessonRig::dailyCourse(const QDate& day, const QTime& start, const QTime& end)
{
    const auto seconds = [&day](const QTime& time) { return QString::number(QDateTime(day, time).toSecsSinceEpoch()); };
    return QJsonObject{{"sc_id", DailyCourseId},
                       {"sc_course_number", DailyCourseNumber},
                       {"title", kDailyCourseTitle},
                       {"sc_type", "1"},
                       {"sc_start_time", seconds(start)},
                       {"sc_end_time", seconds(end)},
                       {"sc_status", "2"},
                       {"sm_member_status", "1"},
                       {"e_code", SpeakerUid},
                       // The members as a back end lists them: the listener classroom joins as one.
                       {"member", QJsonArray{QJsonObject{{"r_uid", ListenerUid},
                                                         {"e_code", ListenerUid},
                                                         {"defaultSchoolName", kSchoolName},
                                                         {"c_name", kListenerClassroom},
                                                         {"realname", kListenerName}}}}};
}

QDateTime KcLessonRig::runningCourseEnd()
{
    return QDateTime(QDate::currentDate().addDays(1), QTime(23, 59));
}

QJsonObject KcLessonRig::runningCourse()
{
    QJsonObject course = dailyCourse(QDate::currentDate());
    course.insert("sc_end_time", QString::number(runningCourseEnd().toSecsSinceEpoch()));
    return course;
}

bool KcLessonRig::enterCourse(const QJsonObject& course, int timeoutMs)
{
    if (!m_speaker || !m_listener)
        return fail(QStringLiteral("the lesson is not started"));
    struct Entry
    {
        KcClassroomProcess* classroom;
        const char* uid;
        int type;
        const char* scenario;
    };
    const Entry entries[] = {{m_speaker.get(), SpeakerUid, kSpeakerType, kSpeakerScenario},
                             {m_listener.get(), ListenerUid, kListenerType, kListenerScenario}};
    for (const Entry& entry : entries) {
        if (!kcWaitFor([&] { return scenarioOf(*entry.classroom) == QLatin1String(kMainScenario); }, timeoutMs, 250))
            return fail(QStringLiteral("%1 is not home: %2").arg(entry.classroom->folder(), scenarioOf(*entry.classroom)));
    }
    for (const Entry& entry : entries) {
        // The course page (which takes the entry) comes once the back end is found online.
        const QJsonObject request{{"cmd", "enterCourse"}, {"uid", entry.uid}, {"type", entry.type}, {"course", course}};
        // Asked again only when refused: a request that got no answer in time (a slow program)
        // may still have been taken, and a second entry would be a second lesson.
        QJsonObject answer;
        const auto takenOrUnanswered = [&] {
            answer = entry.classroom->probe().ask(request);
            return answer.isEmpty() || answer.value("ok").toBool();
        };
        if (!kcWaitFor(takenOrUnanswered, timeoutMs, 500))
            return fail(QStringLiteral("%1 did not take the course: %2").arg(entry.classroom->folder(), answer.value("error").toString()));
        if (!kcWaitFor([&] { return scenarioOf(*entry.classroom) == QLatin1String(entry.scenario); }, timeoutMs, 250))
            return fail(QStringLiteral("%1 did not reach %2 (at %3)")
                            .arg(entry.classroom->folder(), QLatin1String(entry.scenario), scenarioOf(*entry.classroom)));
    }
    return true;
}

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
