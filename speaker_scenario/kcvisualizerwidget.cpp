/*
 * Shows one classroom's video in a frameless window and keeps it in step with a canvas run by a
 * separate program. The order is setIpc() and initUi(), then setUser(), then openBooth(), whose
 * timer leads to openVisualizerCanvas(). From there the canvas is asked to open at once if its
 * program runs, or after the program has started and reported back to sltRecvMsg(). Messages from
 * the canvas also turn the picture or ask for a close. A close request goes out as
 * onCloseBtnClick, and it is closeBooth() that hides the window and tells the canvas. An
 * application-wide property records that the booth is running.
 */
#include "kcvisualizerwidget.h"

#include "ikcuser.h"
#include "kcbasevideowidget.h"
#include "kccanvasipcmessage.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcscenarioactionsconstants.h"
#include "kcschooltext.h"
#include "kcscreenlayout.h"
#include "kcspeakercanvaslink.h"
#include "kcspeakerteachconstants.h"
#include "kcuserinfowidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Every booth window of the process turns the picture on from the same step.
int s_rotationStep = 0;

// Sizes in design units; px() multiplies them by the scale and drops the fraction, so at scale
// 1.25 a height of 32 gives 40 and a margin of 2 gives 2, not 2.5.
constexpr double SchoolHeight = 32;
constexpr double SchoolIcon = 24;
constexpr double SchoolTextWidth = 504;
constexpr double CardWidth = 260;
constexpr double CardHeight = 32;
constexpr double RowMargin = 6;
constexpr double WindowMargin = 24;
constexpr double TileMargin = 2;
} // namespace

// The parent is not passed on to QWidget, so it will not delete this window; whoever creates the
// window has to.
KcVisualizerWidget::KcVisualizerWidget(QWidget* parent)
    : QWidget(nullptr)
{
    Q_UNUSED(parent)
    setObjectName(QStringLiteral("KcVisualizerWidget"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    const QVariant scale = QCoreApplication::instance()->property(KcAppProperty::ScaleFactor);
    if (scale.isValid())
        m_scale = scale.toDouble();
    m_openTimer.setSingleShot(true);
    m_openTimer.setInterval(KcSpeakerTeach::BoothOpenDelayMs);
    connect(&m_openTimer, &QTimer::timeout, this, &KcVisualizerWidget::openVisualizerCanvas);
}

int KcVisualizerWidget::rotationStep()
{
    return s_rotationStep;
}

void KcVisualizerWidget::setIpc(KcIPC* ipc)
{
    // Without this, setting the same channel twice would connect it twice, and one rotate message
    // would turn the picture two steps.
    if (m_ipc)
        disconnect(m_ipc, &KcIPC::sigRecvInfo, this, &KcVisualizerWidget::sltRecvMsg);
    // A channel made here is a child of the window and is deleted with it.
    m_ipc = ipc ? ipc : new KcIPC(KcIpcChannels::Canvas, false, this);
    // Queued, so the message is handled from the event loop and not inside the channel's own emit.
    connect(m_ipc, &KcIPC::sigRecvInfo, this, &KcVisualizerWidget::sltRecvMsg, Qt::QueuedConnection);
}

void KcVisualizerWidget::initUi()
{
    // The tile doubles as the mark that the window is built, so a second call changes nothing.
    if (m_video)
        return;
    // Created first and kept out of the layout: later siblings are stacked above it, so the school
    // line lies over the picture.
    m_video = new KcBaseVideoWidget(this);
    m_video->resize(size());
    m_video->initWidget();
    m_video->setMargins(px(TileMargin), px(TileMargin), px(TileMargin), px(TileMargin));

    m_school = new QPushButton(this);
    m_school->setObjectName(QStringLiteral("videoWidgetUserInfoBtn"));
    m_school->setFixedHeight(px(SchoolHeight));
    m_school->setProperty("ID", QStringLiteral("ID_SCHOOL_BUTTON"));
    m_school->setIcon(QIcon(QStringLiteral("imageDir:/thumbnail/ID_SCHOOL_LOG.png")));
    m_school->setIconSize(QSize(px(SchoolIcon), px(SchoolIcon)));
    m_school->setText(QObject::tr("ID_SCHOOL_UNKNOWN"));
    m_school->adjustSize();
    // %2 occurs twice and one arg() fills both, so font size and line height stay equal; at scale
    // 1.5 the values are 6, 21, 12 and 18.
    m_school->setStyleSheet(
        QStringLiteral("QPushButton#videoWidgetUserInfoBtn{background:rgba(0,0,0,0.3);border-radius: %1px;"
                       "border:none;font-family: Microsoft YaHei;font-size: %2px;color: #FFFFFF;line-height: %2px;"
                       "padding-left:%3px;padding-right:%4px;}")
            .arg(4 * m_scale)
            .arg(14 * m_scale)
            .arg(8 * m_scale)
            .arg(12 * m_scale));
    connect(m_school, &QPushButton::clicked, this, &KcVisualizerWidget::slotClickButton);

    m_userCard = new KcUserInfoWidget(this);
    m_userCard->setFixedSize(px(CardWidth), px(CardHeight));
    m_userCard->setObjectName(QStringLiteral("userInfoWiget"));
    m_userCard->initWidget();
    m_userCard->setUserNameAllShow(false);
    m_userCard->setStyleSheet(QStringLiteral("QWidget#userInfoWiget{background-color:rgba(0,0,0,0.3);}"));
    // A hidden widget takes no room in the row, which leaves the school button at the left edge.
    m_userCard->hide();

    auto* row = new QHBoxLayout;
    row->setContentsMargins(px(RowMargin), 0, px(RowMargin), 0);
    row->setSpacing(0);
    row->addWidget(m_school);
    row->addWidget(m_userCard);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // The stretch pushes the row to the bottom of the window.
    layout->addStretch();
    layout->addLayout(row);
    layout->setContentsMargins(px(WindowMargin), px(WindowMargin), px(WindowMargin), px(WindowMargin));

    const QRect screen = KcScreenLayout::instance()->geometry(0);
    // One scaled unit short of the screen each way: 1920 x 1080 at scale 1.5 gives 1918 x 1078.
    setFixedSize(static_cast<int>(screen.width() - m_scale), static_cast<int>(screen.height() - m_scale));
}

// Call it after initUi(): a user set earlier is remembered, but initUi() does not hand it to the
// tile or the school line.
void KcVisualizerWidget::setUser(IKcUser* user)
{
    if (m_video)
        m_video->setIKcUser(user);
    if (user && m_school)
        m_school->setText(KcSchoolText::shown(user->getUserInfo(), px(SchoolTextWidth)));
    m_user = user;
}

void KcVisualizerWidget::openBooth()
{
    // Set before the delay, so the booth already counts as running while the timer waits.
    QCoreApplication::instance()->setProperty(KcAppProperty::VisualizerRunning, true);
    m_openTimer.start();
}

void KcVisualizerWidget::openVisualizerCanvas()
{
    show();
    // A freshly started program is sent no open message here; sltRecvMsg() sends it once the
    // program reports success.
    if (KcSpeakerCanvasLink::isProgramRunning())
        sendOpen();
    else
        KcSpeakerCanvasLink::startProgram(KcCanvasIpc::SpeakerOpenVisualizerCanvas);
}

void KcVisualizerWidget::sendOpen() const
{
    if (!m_ipc)
        return;
    const QJsonObject open{{KcCanvasIpc::EventIdKey, KcCanvasIpc::OpenVisualizerCanvas},
                           {KcCanvasIpc::UidKey, KcSpeakerCanvasLink::uid()}};
    m_ipc->sentInfo(QString::fromUtf8(QJsonDocument(open).toJson(QJsonDocument::Compact)));
}

// Uses hide(), which raises no close event, so a listener may call this from onCloseBtnClick
// without setting the signal off again.
void KcVisualizerWidget::closeBooth()
{
    // A close within the opening delay cancels the opening: the window stays closed.
    m_openTimer.stop();
    hide();
    QCoreApplication::instance()->setProperty(KcAppProperty::VisualizerRunning, false);
    if (m_ipc)
        m_ipc->sentInfo(QLatin1String(KcCanvasIpc::CloseVisualizerWidget));
}

void KcVisualizerWidget::sltRecvMsg(QString str)
{
    const KcCanvasIpcMessage message(str);
    if (!message.isBare())
        return;
    if (message.is(KcCanvasIpc::CloseVisualizerCanvasFromExe)) {
        // The window stays visible here; hiding it is left to whoever receives the signal.
        emit onCloseBtnClick(m_user);
    } else if (message.is(KcCanvasIpc::SpeakerOpenVisualizerCanvasSuccess)) {
        QCoreApplication::instance()->setProperty(KcAppProperty::VisualizerRunning, true);
        sendOpen();
    } else if (message.is(KcCanvasIpc::RotateVisualizerCanvasFromExe) && m_user) {
        // Steps run 0, 1, 2, 3 and back to 0. The user is given the resulting step, not an
        // increment, and without a user the counter stands still.
        s_rotationStep = (s_rotationStep + 1) % 4;
        m_user->rotateVideo(s_rotationStep);
    }
}

void KcVisualizerWidget::slotInternetStatusChanged(bool bNetWorkError)
{
    if (m_video)
        m_video->slotInternetStatusChanged(bNetWorkError);
}

void KcVisualizerWidget::slotClickButton() {}

void KcVisualizerWidget::slotRoateBtnClicked() {}

// A close through the window system sends the same signal as the canvas's close message.
void KcVisualizerWidget::closeEvent(QCloseEvent* event)
{
    emit onCloseBtnClick(m_user);
    event->accept();
}

void KcVisualizerWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the tile, so it has to follow the window's size by hand.
    if (m_video)
        m_video->resize(size());
}

// The window stays where it is: presses and drags are taken and go nowhere.
void KcVisualizerWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressOffset = event->pos();
    }
    event->accept();
}

void KcVisualizerWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void KcVisualizerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    event->accept();
}
