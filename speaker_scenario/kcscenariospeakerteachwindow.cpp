#include "kcscenariospeakerteachwindow.h"

#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "ikcclassroommanager.h"
#include "ikceventcenter.h"
#include "ikcnetworkmanager.h"
#include "ikcuser.h"
#include "kcactionids.h"
#include "kcscenarioids.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr char ClassOverEvent[] = "ID_CLASS_OVER";
constexpr char Platform[] = "windows";
// Events shown at most; older lines go first.
constexpr int MaxEventLines = 200;

QString uidText(const QJsonObject& message)
{
    return message.value(QLatin1String("property")).toObject().value(QLatin1String("uid")).toVariant().toString();
}
} // namespace

KcScenarioSpeakerTeachWindow::KcScenarioSpeakerTeachWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KcScenarioSpeakerTeachWindow"));
    setWindowTitle(QObject::tr("ID_WINDOW_TITLE"));
}

KcScenarioSpeakerTeachWindow::~KcScenarioSpeakerTeachWindow() = default;

void KcScenarioSpeakerTeachWindow::setEventCenter(IKcEventCenter* center)
{
    m_eventCenter = center;
    if (m_eventCenter && m_netWorkManager)
        m_eventCenter->setNetWorkStateMonitor(m_netWorkManager->getNetWorkStateMonitor());
}

void KcScenarioSpeakerTeachWindow::initWindow()
{
    if (m_events)
        return;
    auto* layout = new QVBoxLayout(this);
    m_courseLabel = new QLabel(this);
    m_courseLabel->setObjectName(QStringLiteral("speakerCourse"));
    m_courseLabel->setWordWrap(true);
    layout->addWidget(m_courseLabel);

    m_networkLabel = new QLabel(QObject::tr("ID_NETWORK_NORMAL"), this);
    m_networkLabel->setObjectName(QStringLiteral("speakerNetwork"));
    layout->addWidget(m_networkLabel);

    m_events = new QListWidget(this);
    m_events->setObjectName(QStringLiteral("speakerEvents"));
    layout->addWidget(m_events, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_classOverButton = new QPushButton(QObject::tr("ID_THUMBNAIL_CLASSOVER"), this);
    m_classOverButton->setObjectName(QStringLiteral("speakerClassOver"));
    buttons->addWidget(m_classOverButton);
    m_exitButton = new QPushButton(QObject::tr("ID_THUMBNAIL_EXITCLASS"), this);
    m_exitButton->setObjectName(QStringLiteral("speakerExit"));
    buttons->addWidget(m_exitButton);
    layout->addLayout(buttons);

    connect(m_classOverButton, &QPushButton::clicked, this, &KcScenarioSpeakerTeachWindow::endClass);
    connect(m_exitButton, &QPushButton::clicked, this, &KcScenarioSpeakerTeachWindow::exitClass);
    resize(1024, 600);
}

void KcScenarioSpeakerTeachWindow::setClassData(const QJsonObject& record)
{
    m_record = record;
    m_leaving = false;
    if (m_events)
        m_events->clear();
    if (m_courseLabel)
        m_courseLabel->setText(courseText());
    // A record without a course (a switch that carried none) has no whiteboard room.
    if (m_eventCenter && !m_record.isEmpty()) {
        m_eventCenter->enterCourseRoom();
        m_inWhiteboardRoom = true;
    }
}

QString KcScenarioSpeakerTeachWindow::courseText() const
{
    const auto text = [this](const char* key) { return m_record.value(QLatin1String(key)).toVariant().toString(); };
    return QStringLiteral("%1 %2 (%3)\n%4 - %5")
            .arg(QObject::tr("ID_COURSE_NUMBER"), text("sc_course_number"), text("sc_id"), text("sc_start_time"),
                 text("sc_end_time"));
}

void KcScenarioSpeakerTeachWindow::showWindow()
{
    show();
    raise();
    activateWindow();
    qDebug().noquote() << "speaker scenario: window shown for course"
                       << m_record.value(QLatin1String("sc_course_number")).toString();
}

void KcScenarioSpeakerTeachWindow::hideWindow()
{
    // Left by a switch without the class being torn down here: the room goes with the lesson.
    leaveWhiteboardRoom();
    hide();
}

void KcScenarioSpeakerTeachWindow::leaveWhiteboardRoom()
{
    if (!m_inWhiteboardRoom)
        return;
    m_inWhiteboardRoom = false;
    if (m_eventCenter)
        m_eventCenter->exitCourseRoom();
}

void KcScenarioSpeakerTeachWindow::endClass()
{
    if (m_leaving)
        return;
    QCoreApplication::instance()->setProperty("isOnNetCanvas", false);
    if (m_classRoomManager) {
        const QJsonObject message{{"eventid", ClassOverEvent},
                                  {"from", KcAppIds::PlexRoom},
                                  {"platform", Platform},
                                  {"property", QJsonObject{{"uid", QCoreApplication::instance()->property("uid").toString().toInt()}}}};
        m_classRoomManager->sendMessage(message);
    }
    if (m_eventCenter)
        m_eventCenter->setNetCanvasOpen(false);
    tearDownClass(false, false);
}

void KcScenarioSpeakerTeachWindow::exitClass()
{
    if (m_leaving)
        return;
    QCoreApplication::instance()->setProperty("isOnNetCanvas", false);
    if (m_eventCenter)
        m_eventCenter->setNetCanvasOpen(false);
    tearDownClass(false, true);
}

void KcScenarioSpeakerTeachWindow::tearDownClass(bool kickoff, bool classGoesOn)
{
    m_leaving = true;
    leaveWhiteboardRoom();
    IKcAction* leave = m_actionManager ? m_actionManager->getAction(QLatin1String(KcActionIds::LeaveClassRoom))
                                       : nullptr;
    if (!leave) {
        qWarning() << "speaker scenario: no action" << KcActionIds::LeaveClassRoom << "; the screen stays";
        m_leaving = false;
        return;
    }
    const QJsonObject course = m_classRoomManager ? m_classRoomManager->getClassRoomInfo() : QJsonObject();
    leave->triggerAction(QJsonObject{{"kickoff", kickoff},
                                     {"isSpeakerClassOver", !classGoesOn},
                                     {"sc_id", course.value(QLatin1String("sc_id")).toString()}});
}

void KcScenarioSpeakerTeachWindow::slotOnUserHandup(const QJsonObject& message)
{
    const bool up = message.value(QLatin1String("property")).toObject().value(QLatin1String("isHandup")).toBool();
    addEventLine(QStringLiteral("%1 %2").arg(QObject::tr(up ? "ID_USER_HANDUP" : "ID_USER_HANDDOWN"), uidText(message)));
}

void KcScenarioSpeakerTeachWindow::slotOnUserLeave(const QJsonObject& message)
{
    addEventLine(QStringLiteral("%1 %2").arg(QObject::tr("ID_USER_LEAVED"), uidText(message)));
}

void KcScenarioSpeakerTeachWindow::slotOnUserJoined(IKcUser* user)
{
    if (!user)
        return;
    addEventLine(QStringLiteral("%1 %2 %3").arg(QObject::tr("ID_USER_JOINED")).arg(user->getUid()).arg(user->getName()));
}

void KcScenarioSpeakerTeachWindow::screenCountChanged(int count)
{
    qDebug() << "speaker scenario: the desktop now has" << count << "screens";
}

void KcScenarioSpeakerTeachWindow::slotInternetStatusChanged(bool online)
{
    if (m_networkLabel)
        m_networkLabel->setText(online ? QObject::tr("ID_NETWORK_NORMAL") : QObject::tr("ID_NETWORK_ABNORMAL"));
}

void KcScenarioSpeakerTeachWindow::slotLoginStateChanged(LoginState state)
{
    // Signed in elsewhere: this classroom is kicked off and leaves, the class going on.
    if (state != LoginStateSignedInElsewhere || m_leaving)
        return;
    QCoreApplication::instance()->setProperty("isOnNetCanvas", false);
    tearDownClass(true, true);
}

void KcScenarioSpeakerTeachWindow::addEventLine(const QString& line)
{
    if (!m_events)
        return;
    m_events->addItem(line);
    while (m_events->count() > MaxEventLines)
        delete m_events->takeItem(0);
    m_events->scrollToBottom();
}

QStringList KcScenarioSpeakerTeachWindow::eventLines() const
{
    QStringList lines;
    for (int row = 0; m_events && row < m_events->count(); ++row)
        lines << m_events->item(row)->text();
    return lines;
}
