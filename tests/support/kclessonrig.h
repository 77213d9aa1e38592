#pragma once

#include "kcclassroomprocess.h"
#include "kcclassroomservices.h"
#include "kcfaultproxy.h"
#include "kcmosquitto.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>

// A two-classroom lesson on this machine: mosquitto with the shipped configuration and its ACL,
// classroom-services with the demo school (two enrolled devices, their courses) and its Daytime
// service, and a speaker and a listener classroom program sharing one RTC channel folder. For
// tests and test programs alike (nothing of QTest inside): a step that fails returns false and
// says why in errorString(). Everything is stopped in the destructor.
class KcLessonRig
{
public:
    // The demo data's classrooms and its all-day course.
    static constexpr char SpeakerDevice[] = "7315940263";
    static constexpr char SpeakerUid[] = "200101";
    static constexpr char ListenerDevice[] = "7315940264";
    static constexpr char ListenerUid[] = "200102";
    // A further listener classroom, enrolled in the demo school but in none of its courses: the
    // rig's course records name it as a member when asked to.
    static constexpr char SecondListenerDevice[] = "7315940265";
    static constexpr char SecondListenerUid[] = "200103";
    static constexpr char DailyCourseId[] = "5003";
    static constexpr char DailyCourseNumber[] = "880503";

    // folder: where everything is written; empty: a temporary folder removed afterwards (or, with
    // KC_LESSON_KEEP set, a new folder under that one, kept to be read).
    explicit KcLessonRig(const QString& folder = QString());
    ~KcLessonRig();
    KcLessonRig(const KcLessonRig&) = delete;
    KcLessonRig& operator=(const KcLessonRig&) = delete;

    // Before start: each classroom reaches the broker through a relay of its own (faultProxy()),
    // so that a test can slow or cut one classroom's network.
    void setBrokerRelays(bool on) { m_brokerRelays = on; }

    // Before a classroom is made: it shows on this X display rather than the caller's.
    void setDisplay(const QString& name, const QString& display) { m_displays.insert(name, display); }

    // Broker, back end, then both classrooms, each waited for until its home screen is shown.
    bool start(int timeoutMs = 180000);
    // Both classrooms home (waited for), then the speaker enters with type 1 and the listener with
    // type 2, each with course (the course page's record; see dailyCourse); waits until both show
    // their teaching screens.
    bool enterCourse(const QJsonObject& course, int timeoutMs = 120000);
    bool enterCourse(int timeoutMs = 120000) { return enterCourse(runningCourse(), timeoutMs); }
    // One classroom, at home, enters course as uid with type (1 speaker, 2 listener); waits until
    // its teaching screen shows.
    bool enter(KcClassroomProcess& classroom, const QString& uid, int type, const QJsonObject& course,
               int timeoutMs = 120000);
    // Ends both classrooms, the back end and the broker.
    void stop();

    // The all-day course's record as the course page hands it over on day, running from start to
    // end (the demo's times of day by default), with the listener classroom as its member.
    static QJsonObject dailyCourse(const QDate& day, const QTime& start = QTime(0, 0), const QTime& end = QTime(23, 59),
                                   bool secondListener = false);
    // The course entered by default: today's, but running to the end of tomorrow, so that a run
    // near midnight does not see it end. secondListener: the second listener is a member too.
    static QJsonObject runningCourse(bool secondListener = false);
    static QDateTime runningCourseEnd();

    // A further classroom program in this lesson (same back end, broker and channel folder), not yet
    // started, signing in with deviceId; name is its folder's name under folder(). With broker
    // relays on, it gets one of its own under that name.
    std::unique_ptr<KcClassroomProcess> newClassroom(const QString& name, const QString& deviceId);
    // The broker relay of the classroom named name ("speaker", "listener", ...); null without.
    KcFaultProxy* faultProxy(const QString& name) const;

    KcMosquitto& broker() { return *m_broker; }
    KcClassroomServices& services() { return *m_services; }
    KcClassroomProcess& speaker() { return *m_speaker; }
    KcClassroomProcess& listener() { return *m_listener; }
    QString folder() const { return m_folder; }
    QString rtcBusDir() const { return m_folder + QStringLiteral("/rtcbus"); }
    QString errorString() const { return m_error; }

    // The scenario id the class probe reports for a screen ("ID_SCENARIO_MAIN", ...).
    static QString scenarioOf(const KcClassroomProcess& classroom);

private:
    bool startServices();
    bool fail(const QString& error);

    QTemporaryDir m_tempDir;
    QString m_folder;
    std::unique_ptr<KcMosquitto> m_broker;
    std::unique_ptr<KcClassroomServices> m_services;
    std::unique_ptr<KcClassroomProcess> m_speaker;
    std::unique_ptr<KcClassroomProcess> m_listener;
    QString m_relayPassword;
    QString m_servicesPassword;
    QString m_error;
    bool m_brokerRelays = false;
    QHash<QString, QString> m_displays;
    std::map<QString, std::unique_ptr<KcFaultProxy>> m_proxies;
};
