/*
 * Ties the home window together: a title bar above the course page area, a drop-down menu with a
 * mask, dialogs, update checks and device-change notices. Managers are handed in through setters,
 * initWidget builds the parts, and showHome shows the window and schedules the first page load.
 * Ways of quitting lead to slotCloseHomeWidget, which shuts things down in order and triggers the
 * exit action. Three flags steer the flow: m_quitting lets a close event through, m_shutdown marks
 * the end of the system session, and m_updatePending ties a check's answer to the button click.
 */
#include "kcclassroomhomewgt.h"

#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "ikcclassroommanager.h"
#include "ikcdevicecamera.h"
#include "ikcdevicemanger.h"
#include "ikcnetworkmanager.h"
#include "ikcsettingmanager.h"
#include "kcactionids.h"
#include "kcadjustlocaltime.h"
#include "kcbasedialog.h"
#include "kcclassroomcenterwgt.h"
#include "kcclassroomprograms.h"
#include "kcclassroomtitlewgt.h"
#include "kccoursepageconstants.h"
#include "kcdevicechangedecision.h"
#include "kchomewindowconstants.h"
#include "kcim.h"
#include "kcliveshare.h"
#include "kcmaskwidget.h"
#include "kcmenuaboutwgt.h"
#include "kcmenudownappwgt.h"
#include "kcmenufeedbackwgt.h"
#include "kcmenusettingwgt.h"
#include "kctitlemenuwgt.h"
#include "kcupdaterprocess.h"
#include "kcusbdevicewatcher.h"
#include "kcwarningwidget.h"
#include "kcwidgetscale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace KcHomeWindowConstants;
using KcWidgetScale::px;

namespace {

// Reads the scale from an application property; a number or a numeric text such as "1.25" is
// accepted. A missing property gives 1 silently, while a value such as 0, -2 or "abc" gives 1 with
// a warning.
double scaleFactor()
{
    bool ok = false;
    const double scale = qApp->property(kPropScale).toDouble(&ok);
    if (ok && scale > 0.0)
        return scale;
    if (qApp->property(kPropScale).isValid())
        qWarning() << "home: the scale factor" << qApp->property(kPropScale) << "is no positive number; 1 is used";
    return 1.0;
}

// A row with 1 px side margins holding widget, then stretch.
QHBoxLayout* framedRow(QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kHomeBorder, 0, kHomeBorder, 0);
    row->setSpacing(0);
    row->addWidget(widget);
    row->addStretch();
    return row;
}

} // namespace

KcClassRoomHomeWgt::KcClassRoomHomeWgt(QWidget* parent)
    : QWidget(parent)
    , m_scale(scaleFactor())
{
    setObjectName(QStringLiteral("KcClassRoomHomeWgt"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    // The border is added after scaling, so it keeps its width at any scale while the content
    // between grows.
    setFixedSize(px(kHomeWidth, m_scale) + 2 * kHomeBorder, px(kHomeHeight, m_scale) + 2 * kHomeBorder);

    // The system announces the end of its session here, before windows are closed; the slot's flag
    // then changes what slotCloseHomeWidget does.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &KcClassRoomHomeWgt::showExitSystemInfo);

    m_adjustTime = new KcAdjustLocalTime(this);
    m_adjustTime->startSync();

    KcMaskWidget* mask = KcMaskWidget::instance();
    mask->setHomeWidget(this);
    // The mask is one shared object; a click on it counts as a click outside the menu and closes
    // both.
    connect(mask, &KcMaskWidget::maskWidgetClicked, this, &KcClassRoomHomeWgt::slotMenuWidgetHide);

    // USB devices arriving and leaving, as the device-interface notification gives them.
    m_usbWatcher = new KcUsbDeviceWatcher(this);
    connect(m_usbWatcher, &KcUsbDeviceWatcher::deviceChanged, this, &KcClassRoomHomeWgt::slotUsbDeviceChanged);
    m_usbWatcher->start();
}

KcClassRoomHomeWgt::~KcClassRoomHomeWgt() = default;

void KcClassRoomHomeWgt::setActionManager(IKcActionManager* manager)
{
    m_actionManager = manager;
    // The manager may arrive before or after initWidget: here it reaches an existing page area,
    // otherwise initWidget passes on the stored one.
    if (m_centerWidget)
        m_centerWidget->setActionManager(manager);
}

void KcClassRoomHomeWgt::setNetWorkManager(IKcNetWorkManager* manager)
{
    m_netWorkManager = manager;
    IKcVersionChecker* checker = manager ? manager->getVersionChecker() : nullptr;
    // The same checker again keeps its connections as they are; connecting twice would run the
    // slots twice for each answer.
    if (checker == m_versionChecker)
        return;
    // Cuts all of the former checker's connections to this window, so a late answer from it is no
    // longer heard.
    if (m_versionChecker && m_versionChecker->getObject())
        disconnect(m_versionChecker->getObject(), nullptr, this, nullptr);
    m_versionChecker = checker;
    if (!checker || !checker->getObject())
        return;
    // The checker is known through an interface, and getObject gives the QObject that sends the
    // signals. The signatures are therefore matched as text at run time: a renamed signal or slot
    // still compiles and merely fails to connect.
    connect(checker->getObject(), SIGNAL(signalError(ErrorInfo)), this, SLOT(slotCheckError(ErrorInfo)));
    connect(checker->getObject(), SIGNAL(sigAllVersionCheckResult(QJsonObject)), this,
            SLOT(slotCheckUpDate(QJsonObject)));
}

// Builds each part only if it is missing, so a repeated call adds no second title bar or page
// area. The binding timer does start again, and its slot returns once the preview window exists.
void KcClassRoomHomeWgt::initWidget()
{
    if (!m_backWidget) {
        m_backWidget = new QWidget(this);
        m_backWidget->setObjectName(QStringLiteral("backWidget"));
        m_backWidget->setAttribute(Qt::WA_StyledBackground);
        m_backWidget->setFixedSize(size());
        m_backWidget->setStyleSheet(QString::fromLatin1(kHomeBackStyle).arg(kHomeBorder));
    }
    if (!m_titleWidget) {
        m_titleWidget = new KcClassRoomTitleWgt(this, m_scale);
        m_titleWidget->initWidget();
        connect(m_titleWidget, &KcClassRoomTitleWgt::sigMinBtnClicked, this, &KcClassRoomHomeWgt::slotShowMinUI);
        connect(m_titleWidget, &KcClassRoomTitleWgt::sigCloseBtnClicked, this, &KcClassRoomHomeWgt::slotShowQuitDialog);
        connect(m_titleWidget, &KcClassRoomTitleWgt::sigMenuBtnClicked, this, &KcClassRoomHomeWgt::slotShowMenu);
        connect(m_titleWidget, &KcClassRoomTitleWgt::sigCheckUpdateBtnClicked, this,
                &KcClassRoomHomeWgt::slotCheckUpdateBtnClicked);
    }
    if (!m_centerWidget) {
        m_centerWidget = new KcClassRoomCenterWgt(this, m_scale);
        m_centerWidget->setActionManager(m_actionManager);
        m_centerWidget->initWidget();
    }
    if (!m_backWidget->layout()) {
        auto* column = new QVBoxLayout(m_backWidget);
        // The top and bottom border come from this layout and the side borders from framedRow, so
        // the frame drawn by m_backWidget stays uncovered.
        column->setContentsMargins(0, kHomeBorder, 0, kHomeBorder);
        column->setSpacing(0);
        // Adding the rows also moves the title bar and page area from this window into
        // m_backWidget, which owns them from then on.
        column->addLayout(framedRow(m_titleWidget));
        column->addLayout(framedRow(m_centerWidget));
    }
    QTimer::singleShot(kBindWindowDelayMs, this, &KcClassRoomHomeWgt::slotBindWindowEvent);
}

void KcClassRoomHomeWgt::slotBindWindowEvent()
{
    if (m_previewWindow || !m_backWidget)
        return;
    m_previewWindow = new QWidget(m_backWidget);
    m_previewWindow->setObjectName(QStringLiteral("previewWindow"));
    m_previewWindow->hide();
    IKcDeviceCamera* camera = m_deviceManager ? m_deviceManager->getCamera() : nullptr;
    if (!camera) {
        qInfo() << "home: no camera takes the preview window";
        return;
    }
    // A native window of its own, without turning the window's other widgets into native ones.
    m_previewWindow->setAttribute(Qt::WA_DontCreateNativeAncestors);
    // winId creates the native window at this point, so the attribute above has to be set first to
    // spare the parents.
    camera->setPreviewWindow(m_previewWindow->winId());
}

// Shows the window and follows what m_property says about the class just left. The timers run from
// the event loop, so the kick-off dialog and the page load come after this method has returned and
// the window is shown.
void KcClassRoomHomeWgt::showHome()
{
    showWideScreenNotice();
    if (m_property.value(QLatin1String(kKeyKickoff)).toBool())
        QTimer::singleShot(kKickOffDelayMs, this, &KcClassRoomHomeWgt::slotUserKickOff);
    if (m_property.value(QLatin1String(kKeyClassOver)).toBool()) {
        // The share window needs the network; the canvas program is ended either way.
        if (m_online)
            showClassShare();
        KcClassroomPrograms::end(QLatin1String(kCanvasImage));
    }
    // Naming this window as the timer's context drops the call if the window is destroyed before
    // the delay is over.
    QTimer::singleShot(kHomePageDelayMs, this, [this] {
        if (m_centerWidget)
            m_centerWidget->loadHomePage();
    });
    show();
    qDebug().noquote() << "home scenario: window shown";
}

void KcClassRoomHomeWgt::hideHome()
{
    // Loads the course page from its start address, whatever page it was on, before the window
    // goes.
    if (m_centerWidget)
        m_centerWidget->loadHomePage();
    hide();
}

void KcClassRoomHomeWgt::showWideScreenNotice()
{
    // The flag is set only once a notice has been shown, so a later showHome checks the screen
    // again if it was too narrow before. A width equal to the limit gives no notice.
    if (m_wideNoticeShown)
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->availableGeometry().width() <= kWideScreenWidth)
        return;
    auto* dialog = new KcBaseDialog(this, m_scale);
    dialog->setObjectName(QStringLiteral("wideScreenNotice"));
    dialog->setWindowFlags(dialog->windowFlags() | Qt::Tool);
    dialog->setFixedSize(px(kWideNoticeWidth, m_scale), px(kWideNoticeHeight, m_scale));
    dialog->setContentInfo(QString(), QObject::tr("ID_THUMBINAL_REMIND"), QObject::tr("ID_SCREEN_REMIND"));
    dialog->setOkButtonText(QObject::tr("ID_BUTTON_IKNOW"));
    dialog->setCancleBtnVisible(false);
    // Closes the notice on a kick-off, leaving the kick-off dialog to stand alone.
    connect(this, &KcClassRoomHomeWgt::signalOnUserKickOff, dialog, &KcBaseDialog::slotCloseWindow);
    dialog->show();
    m_wideNoticeShown = true;
}

void KcClassRoomHomeWgt::showClassShare()
{
    auto* share = new KcLiveShare(this, m_scale);
    share->setFixedSize(px(kShareWidth, m_scale), px(kShareHeight, m_scale));
    // The course id comes from m_property; a missing entry gives an empty text.
    share->setShareId(m_property.value(QLatin1String(kKeyCourseId)).toString());
    connect(this, &KcClassRoomHomeWgt::signalOnUserKickOff, share, &KcLiveShare::slotOnUserKickOff);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    share->move((area.width() - share->width()) / 2, (area.height() - share->height()) / 2);
    share->show();
}

void KcClassRoomHomeWgt::showEvent(QShowEvent* event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

void KcClassRoomHomeWgt::hideEvent(QHideEvent* event)
{
    // The menu is a window without a parent, so hiding this one would leave it on the screen
    // together with the mask.
    KcMaskWidget::instance()->hide();
    if (m_menuWidget)
        m_menuWidget->hide();
    QWidget::hideEvent(event);
}

// The first close request is refused and starts the shutdown instead, which ends the program
// through the exit action. slotCloseHomeWidget sets m_quitting first, so close events that arrive
// during or after it are accepted.
void KcClassRoomHomeWgt::closeEvent(QCloseEvent* event)
{
    if (m_quitting) {
        QWidget::closeEvent(event);
        return;
    }
    slotCloseHomeWidget();
    event->ignore();
}

bool KcClassRoomHomeWgt::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    if (eventType != "windows_generic_MSG" || !message)
        return QWidget::nativeEvent(eventType, message, result);
    using namespace KcDeviceChangeDecision;
    // lParam points to a device header only in a device-change message; in others it means
    // something else and must not be read. Such messages, and a device change without a header, go
    // to decide with kNoRecord.
    const auto* msg = static_cast<const NativeMessage*>(message);
    const auto* header = msg->message == kWmDeviceChange ? reinterpret_cast<const DeviceBroadcastHeader*>(msg->lParam)
                                                         : nullptr;
    const Decision decision = decide(msg->message, msg->wParam, header ? qint64(header->deviceType) : kNoRecord);
    if (decision.state != 0) {
        // The longer record starts with the header, so the same pointer serves for both. This cast
        // relies on decide giving a non-zero state for records that really hold a name.
        const auto* record = reinterpret_cast<const DeviceInterfaceRecord*>(header);
        // The system code page's 8-bit form of the UTF-16 name.
        forwardDeviceChange(QString::fromUtf16(record->name).toLocal8Bit(), decision.state);
    }
    // True ends the handling of the message here, and false lets Qt go on with it.
    return decision.handled;
}

void KcClassRoomHomeWgt::slotUsbDeviceChanged(const QString& name, int state)
{
    // Joins the path of nativeEvent, so receivers get the same 8-bit text from either source.
    forwardDeviceChange(name.toLocal8Bit(), state);
}

void KcClassRoomHomeWgt::forwardDeviceChange(const QByteArray& name, int state)
{
    // The pointer leads into name's buffer and lasts no longer than this call, so a receiver that
    // keeps the text has to copy it.
    emit signalDeceiveChanged(name.constData(), state);
    IKcSettingManager* settings = m_classRoomManager ? m_classRoomManager->getSettingManager() : nullptr;
    if (settings)
        settings->onVideoDeviceChanged(name.constData(), 0, state);
}

// The single way out, reached from the close event, the quit questions and the kick-off dialog.
// The browser goes first, then the sign-in and the helper programs, and the exit action comes last
// because nothing here can be relied on to run after it.
void KcClassRoomHomeWgt::slotCloseHomeWidget()
{
    m_quitting = true;
    // When the system session is ending, the browser is not released here; the page area's
    // destructor still does so if it runs.
    if (!m_shutdown && m_centerWidget)
        m_centerWidget->releaseBrowser();
    KcIM::getInstance()->logout();
    KcClassroomPrograms::end(QLatin1String(kUpdaterImage));
    KcClassroomPrograms::end(QLatin1String(kCanvasImage));
    if (!m_actionManager) {
        qWarning() << "home: no action manager; the program is not ended";
        return;
    }
    if (IKcAction* exit = m_actionManager->getAction(QLatin1String(KcActionIds::SystemExit)))
        exit->triggerAction();
    else
        qWarning() << "home: no action" << KcActionIds::SystemExit << "; the program is not ended";
}

void KcClassRoomHomeWgt::showExitSystemInfo(QSessionManager& manager)
{
    Q_UNUSED(manager)
    m_shutdown = true;
}

// Asks before quitting, for both the close button and the menu's exit entry. OK starts the
// shutdown; a kick-off closes the question, since its own dialog then decides.
void KcClassRoomHomeWgt::showQuestion(const QString& title, const QString& text)
{
    auto* dialog = new KcBaseDialog(this, m_scale);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::Tool);
    dialog->setFixedSize(px(kQuestionWidth, m_scale), px(kQuestionHeight, m_scale));
    dialog->setDeleteStyle(true);
    dialog->setContentInfo(QLatin1String(kQuestionIcon), title, text);
    connect(dialog, &KcBaseDialog::signalOKBtnClicked, this, &KcClassRoomHomeWgt::slotCloseHomeWidget);
    connect(this, &KcClassRoomHomeWgt::signalOnUserKickOff, dialog, &KcBaseDialog::slotCloseWindow);
    dialog->show();
}

void KcClassRoomHomeWgt::slotShowQuitDialog()
{
    showQuestion(QObject::tr("ID_CLOSE_WINDOW"), QObject::tr("ID_SURE_QUIT"));
}

void KcClassRoomHomeWgt::slotShowMinUI()
{
    showMinimized();
}

void KcClassRoomHomeWgt::slotLoginStateChanged(LoginState state)
{
    // Other login states need nothing from this window.
    if (int(state) == kLoginKickedOff)
        slotUserKickOff();
}

void KcClassRoomHomeWgt::slotUserKickOff()
{
    // Tells the page first, while the browser is still there; either button signal of the dialog
    // below releases it through slotCloseHomeWidget.
    if (m_centerWidget)
        m_centerWidget->runKickOffScript();
    // Sent before the new dialog is made, so open questions, notices and share windows go away and
    // the kick-off dialog is not among them.
    emit signalOnUserKickOff();
    auto* dialog = new KcBaseDialog(this, m_scale);
    dialog->setObjectName(QStringLiteral("kickOffDialog"));
    dialog->setWindowFlags(dialog->windowFlags() | Qt::Tool);
    dialog->setFixedSize(px(kQuestionWidth, m_scale), px(kQuestionHeight, m_scale));
    dialog->setContentInfo(QString(), QObject::tr("ID_KICOFF_EXIT"), QObject::tr("ID_DEVICE_LOGIN_INFO"));
    dialog->setDeleteStyle(true);
    connect(dialog, &KcBaseDialog::signalOKBtnClicked, this, &KcClassRoomHomeWgt::slotCloseHomeWidget);
    // Cancel ends the program just as OK does: after a kick-off there is no way back to the home
    // window.
    connect(dialog, &KcBaseDialog::signalCancelClicked, this, &KcClassRoomHomeWgt::slotCloseHomeWidget);
    dialog->setCancleBtnVisible(false);
    dialog->show();
}

void KcClassRoomHomeWgt::setNetworkState(bool online)
{
    // A repeated state is dropped here; passing on a second "online" would load the course page
    // again and lose the user's place in it.
    if (online == m_online)
        return;
    if (m_centerWidget)
        m_centerWidget->setNetworkState(online);
    m_online = online;
}

void KcClassRoomHomeWgt::slotCheckUpdateBtnClicked()
{
    // The answer comes later through slotCheckError or slotCheckUpDate. This flag tells them that
    // the button asked for it, since the checker belongs to the network manager and others may use
    // it too.
    m_updatePending = true;
    if (!m_online) {
        showUpdateNotice(QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR"));
        return;
    }
    if (!m_versionChecker)
        return;
    const QString folder = QCoreApplication::applicationDirPath();
    // The version file's constant is joined without a slash and has to bring its own, unlike the
    // program's name, which gets one here.
    m_versionChecker->checkVersion(QJsonObject{{"versionInfoFilePath", folder + QLatin1String(kVersionFile)},
                                               {"openAfterInstall", folder + QLatin1Char('/') + QLatin1String(kMainImage)}});
}

void KcClassRoomHomeWgt::slotCheckError(ErrorInfo info)
{
    // An error from a check this button did not start is not shown here.
    if (!m_updatePending)
        return;
    showUpdateNotice(info.errorCode == kNetworkErrorCode ? QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR")
                                                         : QObject::tr("ID_CHECK_UPDATE_ERROR"));
    // One click takes one answer; later ones are ignored until the next click.
    m_updatePending = false;
}

void KcClassRoomHomeWgt::slotCheckUpDate(QJsonObject result)
{
    if (!m_updatePending)
        return;
    if (m_versionChecker) {
        // A running updater is left to finish, and the user gets a notice instead of a second
        // updater.
        if (KcUpdaterProcess::isRunning())
            showUpdateNotice(QObject::tr("ID_OTHEREXE_UPDATE"));
        else
            m_versionChecker->startUpdate(result);
    }
    m_updatePending = false;
}

void KcClassRoomHomeWgt::showUpdateNotice(const QString& text)
{
    auto* notice = new KcWarningWidget(this, m_scale);
    notice->setObjectName(QStringLiteral("updateNotice"));
    const int side = px(kNoticeIconSide, m_scale);
    notice->getIconLbl()->setPixmap(QPixmap(QLatin1String(kUpdateNoticeIcon))
                                            .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    notice->getWarningLbl()->setText(text);
    // Both choices are taken as screen positions; without a title bar the window's top left corner
    // stands in.
    const QPoint corner = m_titleWidget ? m_titleWidget->updateButtonPos() : mapToGlobal(QPoint(0, 0));
    notice->move(corner.x() - px(kNoticeOffsetX, m_scale), corner.y() + px(kNoticeOffsetY, m_scale));
    notice->show();
}

void KcClassRoomHomeWgt::slotShowMenu()
{
    if (!m_menuWidget) {
        // Made on the first click and kept. It takes the network manager known at that moment, so
        // setNetWorkManager has to be called before. Having no parent, it is placed in screen
        // coordinates.
        m_menuWidget = new KcTitleMenuWgt(nullptr, m_scale);
        m_menuWidget->setNetWorkManager(m_netWorkManager);
        m_menuWidget->initWidget();
        connect(m_menuWidget, &KcTitleMenuWgt::sigMenuBtnClicked, this, &KcClassRoomHomeWgt::slotMenuBtnClicked);
        connect(m_menuWidget, &KcTitleMenuWgt::sigMenuWidgetHide, this, &KcClassRoomHomeWgt::slotMenuWidgetHide);
    }
    KcMaskWidget* mask = KcMaskWidget::instance();
    // With the menu open, the same button closes it.
    if (m_menuWidget->isVisible()) {
        mask->hide();
        m_menuWidget->hide();
        return;
    }
    const QPoint corner = m_titleWidget ? m_titleWidget->menuButtonPos() : mapToGlobal(QPoint(width(), 0));
    m_menuWidget->move(corner.x() - px(kMenuOffsetX, m_scale), corner.y() + px(kMenuOffsetY, m_scale));
    // The mask is shown before the menu, which then lies above it and can be clicked; the other
    // order could cover the menu.
    mask->show();
    m_menuWidget->show();
    m_menuWidget->activateWindow();
}

void KcClassRoomHomeWgt::slotMenuWidgetHide()
{
    // Hiding a hidden widget does nothing, so this may run again while the menu is already
    // closing.
    if (m_menuWidget)
        m_menuWidget->hide();
    KcMaskWidget::instance()->hide();
}

void KcClassRoomHomeWgt::slotMenuBtnClicked(QString sType)
{
    // The mask and menu go first, so the chosen page or question is not left behind them.
    KcMaskWidget::instance()->hide();
    if (m_menuWidget)
        m_menuWidget->hide();
    if (sType == QLatin1String(kMenuSetting)) {
        // Each choice makes a new page inside m_backWidget, which owns it as its parent. The
        // managers are set before initWidget so that they are there while the page is built.
        auto* page = new KcMenuSettingWgt(m_backWidget, m_scale);
        page->setIKcClassRoomManager(m_classRoomManager);
        page->setIKcNetWorkManager(m_netWorkManager);
        page->setIKcDeviceManger(m_deviceManager);
        page->setIKcConfigManager(m_configManager);
        page->initWidget();
        page->show();
    } else if (sType == QLatin1String(kMenuFeedback)) {
        auto* page = new KcMenuFeedBackWgt(m_backWidget, m_scale);
        page->setIKcNetWorkManager(m_netWorkManager);
        page->setIKcActionManager(m_actionManager);
        page->initWidget();
        page->show();
    } else if (sType == QLatin1String(kMenuDownApp)) {
        auto* page = new KcMenuDownAppWgt(m_backWidget, m_scale);
        page->show();
    } else if (sType == QLatin1String(kMenuAbout)) {
        auto* page = new KcMenuAboutWgt(m_backWidget, m_scale);
        page->setIKcNetWorkManager(m_netWorkManager);
        page->initWidget();
        page->showWidget();
    } else if (sType == QLatin1String(kMenuExit)) {
        // Leaving needs a confirmation, so this entry shows a question. A type that matches no
        // entry does nothing beyond closing the menu.
        showQuestion(QObject::tr("ID_THUMBNAIL_EXIT"), QObject::tr("ID_PROMPT_EXIT"));
    }
}

void KcClassRoomHomeWgt::slotRefreshCefWgt()
{
    if (m_centerWidget)
        m_centerWidget->loadHomePage();
}

// Hands the course record to the entry action. True means that the action was triggered, not that
// the course was entered; an empty record or a missing action gives false with a warning.
bool KcClassRoomHomeWgt::enterCourse(const QJsonObject& record)
{
    if (record.isEmpty()) {
        qWarning() << "home: an empty course record enters no course";
        return false;
    }
    IKcAction* enter = m_actionManager ? m_actionManager->getAction(QLatin1String(KcActionIds::UserEnterClassRoom))
                                       : nullptr;
    if (!enter) {
        qWarning() << "home: no action" << KcActionIds::UserEnterClassRoom << "to enter the course";
        return false;
    }
    enter->triggerAction(record);
    return true;
}
