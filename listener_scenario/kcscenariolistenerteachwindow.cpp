#include "kcscenariolistenerteachwindow.h"

#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "ikceventcenter.h"
#include "ikcnetworkmanager.h"
#include "ikcuser.h"
#include "kcactionids.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Events shown at most; older lines go first.
constexpr int MaxEventLines = 200;

QString uidText(const QJsonObject& message)
{
    return message.value(QLatin1String("property")).toObject().value(QLatin1String("uid")).toVariant().toString();
}
} // namespace

KcScenarioListenerTeachWindow::KcScenarioListenerTeachWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KcScenarioListenerTeachWindow"));
    setWindowTitle(QObject::tr("ID_WINDOW_TITLE"));
}

KcScenarioListenerTeachWindow::~KcScenarioListenerTeachWindow() = default;

void KcScenarioListenerTeachWindow::setEventCenter(IKcEventCenter* center)
{
    m_eventCenter = center;
    if (m_eventCenter && m_netWorkManager)
        m_eventCenter->setNetWorkStateMonitor(m_netWorkManager->getNetWorkStateMonitor());
}

void KcScenarioListenerTeachWindow::initWindow()
{
    if (m_events)
        return;
    auto* layout = new QVBoxLayout(this);
    m_courseLabel = new QLabel(this);
    m_courseLabel->setObjectName(QStringLiteral("listenerCourse"));
    m_courseLabel->setWordWrap(true);
    layout->addWidget(m_courseLabel);

    auto* state = new QHBoxLayout;
    m_networkLabel = new QLabel(QObject::tr("ID_NETWORK_NORMAL"), this);
    m_networkLabel->setObjectName(QStringLiteral("listenerNetwork"));
    state->addWidget(m_networkLabel);
    m_qualityLabel = new QLabel(this);
    m_qualityLabel->setObjectName(QStringLiteral("listenerQuality"));
    state->addWidget(m_qualityLabel);
    state->addStretch(1);
    layout->addLayout(state);

    m_events = new QListWidget(this);
    m_events->setObjectName(QStringLiteral("listenerEvents"));
    layout->addWidget(m_events, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_exitButton = new QPushButton(QObject::tr("ID_THUMBNAIL_EXITCLASS"), this);
    m_exitButton->setObjectName(QStringLiteral("listenerExit"));
    buttons->addWidget(m_exitButton);
    layout->addLayout(buttons);

    connect(m_exitButton, &QPushButton::clicked, this, [this] { leaveClassroom(false); });
    resize(1024, 600);
}

void KcScenarioListenerTeachWindow::applyClassRecord(QJsonObject record)
{
    m_record = record;
    m_leaving = false;
    if (m_events)
        m_events->clear();
    if (m_courseLabel)
        m_courseLabel->setText(courseText());
    if (m_qualityLabel)
        m_qualityLabel->clear();
    // A record without a course (a switch that carried none) has no whiteboard room.
    if (m_eventCenter && !m_record.isEmpty()) {
        m_eventCenter->enterCourseRoom();
        m_inWhiteboardRoom = true;
    }
}

QString KcScenarioListenerTeachWindow::courseText() const
{
    const auto text = [this](const char* key) { return m_record.value(QLatin1String(key)).toVariant().toString(); };
    return QStringLiteral("%1 %2 (%3)\n%4 - %5")
            .arg(QObject::tr("ID_COURSE_NUMBER"), text("sc_course_number"), text("sc_id"), text("sc_start_time"),
                 text("sc_end_time"));
}

QString KcScenarioListenerTeachWindow::networkQualityText() const
{
    return m_qualityLabel ? m_qualityLabel->text() : QString();
}

void KcScenarioListenerTeachWindow::showWindow()
{
    show();
    raise();
    activateWindow();
    qDebug().noquote() << "listener scenario: window shown for course"
                       << m_record.value(QLatin1String("sc_course_number")).toString();
}

void KcScenarioListenerTeachWindow::hideWindow()
{
    // Left by a switch without the class being torn down here: the room goes with the lesson.
    leaveWhiteboardRoom();
    hide();
}

void KcScenarioListenerTeachWindow::leaveWhiteboardRoom()
{
    if (!m_inWhiteboardRoom)
        return;
    m_inWhiteboardRoom = false;
    if (m_eventCenter)
        m_eventCenter->exitCourseRoom();
}

void KcScenarioListenerTeachWindow::leaveClassroom(bool kickoff)
{
    if (m_leaving)
        return;
    m_leaving = true;
    QCoreApplication::instance()->setProperty("isOnNetCanvas", false);
    QCoreApplication::instance()->setProperty("isInteractiving", false);
    QCoreApplication::instance()->setProperty("VisualizerRunning", false);
    leaveWhiteboardRoom();
    IKcAction* leave = m_actionManager ? m_actionManager->getAction(QLatin1String(KcActionIds::LeaveClassRoom))
                                       : nullptr;
    if (!leave) {
        qWarning() << "listener scenario: no action" << KcActionIds::LeaveClassRoom << "; the screen stays";
        m_leaving = false;
        return;
    }
    leave->triggerAction(QJsonObject{{"kickoff", kickoff}});
}

void KcScenarioListenerTeachWindow::slotOnUserJoin(IKcUser* user)
{
    if (!user)
        return;
    addEventLine(QStringLiteral("%1 %2 %3").arg(QObject::tr("ID_USER_JOINED")).arg(user->getUid()).arg(user->getName()));
}

void KcScenarioListenerTeachWindow::slotUserNetworkQuality(NetworkQuality quality)
{
    if (m_qualityLabel)
        m_qualityLabel->setText(QStringLiteral("%1 %2/%3").arg(QObject::tr("ID_NETWORK_QUALITY")).arg(quality.tx).arg(quality.rx));
}

void KcScenarioListenerTeachWindow::slotOnUserLeave(const QJsonObject& message)
{
    addEventLine(QStringLiteral("%1 %2").arg(QObject::tr("ID_USER_LEAVED"), uidText(message)));
}

void KcScenarioListenerTeachWindow::slotOnRecevieSwitchRoleMsg(const QJsonObject& message)
{
    addEventLine(QStringLiteral("%1 %2").arg(QObject::tr("ID_USER_SWITCH_ROLE"), uidText(message)));
}

void KcScenarioListenerTeachWindow::slotOnRecevieInteractiveMsg(const QJsonObject& message)
{
    addEventLine(QStringLiteral("%1 %2").arg(QObject::tr("ID_USER_INTERACTIVE"), uidText(message)));
}

void KcScenarioListenerTeachWindow::slotOnRecevieClassOver(const QJsonObject& message)
{
    addEventLine(QStringLiteral("%1 %2").arg(QObject::tr("ID_CLASS_OVER"), uidText(message)));
    leaveClassroom(false);
}

void KcScenarioListenerTeachWindow::slotOnOpenNetCanvas(QJsonObject message)
{
    Q_UNUSED(message)
    addEventLine(QObject::tr("ID_OPEN_NETCANVAS"));
}

void KcScenarioListenerTeachWindow::slotOnCloseNetCanvas(QJsonObject message)
{
    Q_UNUSED(message)
    addEventLine(QObject::tr("ID_CLOSE_NETCANVAS"));
}

void KcScenarioListenerTeachWindow::slotOnClearCanvas(QJsonObject message)
{
    Q_UNUSED(message)
    addEventLine(QObject::tr("ID_CLEAR_NETCANVAS"));
}

void KcScenarioListenerTeachWindow::slotUpdateNetCanvasData(QJsonObject message)
{
    Q_UNUSED(message)
    addEventLine(QObject::tr("ID_NETCANVAS_DATA"));
}

void KcScenarioListenerTeachWindow::slotOnRoateVisualizerVideo(QJsonObject message)
{
    const QJsonValue rotation = message.value(QLatin1String("property")).toObject().value(QLatin1String("rotation"));
    addEventLine(QStringLiteral("%1 %2").arg(QObject::tr("ID_ROTATE_VISUALIZER"), rotation.toVariant().toString()));
}

void KcScenarioListenerTeachWindow::slotCheckNetCanvas(QJsonObject message)
{
    // Strokes belong to the canvas program; here they only count as whiteboard activity.
    Q_UNUSED(message)
    addEventLine(QObject::tr("ID_NETCANVAS_STROKE"));
}

void KcScenarioListenerTeachWindow::slotInternetStatusChanged(bool online)
{
    if (m_networkLabel)
        m_networkLabel->setText(online ? QObject::tr("ID_NETWORK_NORMAL") : QObject::tr("ID_NETWORK_ABNORMAL"));
}

void KcScenarioListenerTeachWindow::slotLoginStateChanged(LoginState state)
{
    // Signed in elsewhere: this classroom is kicked off.
    if (state == LoginStateSignedInElsewhere)
        leaveClassroom(true);
}

void KcScenarioListenerTeachWindow::addEventLine(const QString& line)
{
    if (!m_events)
        return;
    m_events->addItem(line);
    while (m_events->count() > MaxEventLines)
        delete m_events->takeItem(0);
    m_events->scrollToBottom();
}

QStringList KcScenarioListenerTeachWindow::eventLines() const
{
    QStringList lines;
    for (int row = 0; m_events && row < m_events->count(); ++row)
        lines << m_events->item(row)->text();
    return lines;
}
