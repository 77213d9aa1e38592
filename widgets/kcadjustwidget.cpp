/*
 * Builds a frameless, self-painted panel whose controls call the device interfaces directly and
 * keep their state in members. The order is constructor, setters, initUi(), then setUserType(),
 * which uses widgets that initUi() makes. The buttons share one slot and the quality boxes
 * another; both tell the sender apart by its kIdProperty value. The video quality goes to the
 * settings manager and to an application property, and setUserType() reads that property back. The
 * help bubble is made on demand and dropped when a control is used, the panel is pressed or its
 * window loses activation.
 */
#include "kcadjustwidget.h"

#include "kcdeviceadjustconstants.h"
#include "kctooltiphelp.h"
#include "kcwidgetscale.h"
#include "rqslider2.h"

#include <ikcconfigmanager.h>
#include <ikcdeviceaudioinput.h>
#include <ikcdevicecamera.h>
#include <ikcdevicemanger.h>
#include <ikcdeviceplayout.h>
#include <ikcnetworkmanager.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KcDeviceAdjustConstants;

KcAdjustWidget::KcAdjustWidget(QWidget* parent, IKcDeviceManger* deviceManager, bool popup, double scale)
    : QDialog(parent)
    , m_deviceManager(deviceManager)
    , m_scale(scale)
    , m_shadowWidth(int(kPanelShadowWidth * scale))
    , m_radius(int(kPanelShadowWidth * scale))
{
    // The popup form is a tool window that stays above others. The other form names no window
    // type, so with a parent the panel is a child widget inside it.
    if (popup)
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    else
        setWindowFlags(Qt::FramelessWindowHint);
    // Lets the shadow margin and the corners outside the rounded panel show what lies behind them.
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_deviceManager) {
        // The device volume is read once here, and initUi() later puts it on the slider. Without a
        // manager m_camera stays null, so each use of it tests it first.
        m_volume = m_deviceManager->getPlayout()->getVolume();
        m_camera = m_deviceManager->getCamera();
    } else {
        qWarning() << "device-adjust panel made without a device manager: its controls reach no device";
    }

    // The style templates are filled once with scaled numbers, so the scale is fixed for the
    // panel's lifetime.
    m_labelStyle = QString::fromLatin1(kLabelStyle).arg(styleNumber(kPanelFontSize));
    m_sliderStyle = QString::fromLatin1(kSliderStyle)
                        .arg(styleNumber(kSliderGroove), styleNumber(kSliderRadius), styleNumber(kSliderHandle),
                             styleNumber(kSliderHandleMargin), styleNumber(kSliderHandleRadius));
    m_checkStyle = QString::fromLatin1(kPanelCheckStyle)
                       .arg(styleNumber(22), styleNumber(6), styleNumber(18), styleNumber(kPanelFontSize));
    m_questionStyle = QString::fromLatin1(kQuestionStyle).arg(styleNumber(6));
}

int KcAdjustWidget::scaled(double design) const
{
    return KcWidgetScale::px(design, m_scale);
}

// Scales first and then formats, for numbers inside style sheets; scaled() gives the integer
// pixels for widget geometry.
QString KcAdjustWidget::styleNumber(double design) const
{
    return KcWidgetScale::styleNumber(design * m_scale);
}

void KcAdjustWidget::setIsSpeakerFlag(bool isSpeaker)
{
    m_isSpeaker = isSpeaker;
}

void KcAdjustWidget::setIKcClassRoomManager(IKcClassRoomManager* classroomManager)
{
    m_classroomManager = classroomManager;
}

void KcAdjustWidget::setIKcNetWorkManager(IKcNetWorkManager* networkManager)
{
    m_networkManager = networkManager;
    if (networkManager)
        m_httpRequester = networkManager->getHttpRequester();
}

void KcAdjustWidget::setIKcConfigManager(IKcConfigManager* configManager)
{
    m_configManager = configManager;
}

QLabel* KcAdjustWidget::makeCaption(const QString& text, int width)
{
    auto* label = new QLabel(text, this);
    label->setFixedSize(scaled(width), scaled(kRowHeight));
    label->setStyleSheet(m_labelStyle);
    return label;
}

// The id is stored as a property of the button, and slotSwitchBtnClicked() reads it to find out
// which switch was clicked.
QPushButton* KcAdjustWidget::makeSwitch(const char* id, const char* normal, const char* hover)
{
    auto* button = new QPushButton(this);
    button->setProperty(kIdProperty, QLatin1String(id));
    button->setFixedSize(scaled(kSwitchSize), scaled(kSwitchSize));
    applySwitchImages(button, normal, hover);
    connect(button, &QPushButton::clicked, this, &KcAdjustWidget::slotSwitchBtnClicked);
    return button;
}

QCheckBox* KcAdjustWidget::makeQualityBox(const char* id, const QString& text, bool checked)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QLatin1String(kCheckBoxName));
    box->setProperty(kIdProperty, QLatin1String(id));
    box->setStyleSheet(m_checkStyle);
    box->setChecked(checked);
    // QCheckBox sends clicked for a user's click and not for setChecked(), so setting the boxes
    // from code neither stores the quality nor calls the camera.
    connect(box, &QCheckBox::clicked, this, &KcAdjustWidget::slotCheckBtnClicked);
    return box;
}

void KcAdjustWidget::applySwitchImages(QPushButton* button, const char* normal, const char* hover)
{
    button->setStyleSheet(QString::fromLatin1(kSwitchStyle).arg(QLatin1String(normal), QLatin1String(hover)));
}

// Picks the icon from m_playMuted, so it has to be called after each change of that flag.
void KcAdjustWidget::applyMuteImage()
{
    m_muteButton->setStyleSheet(QString::fromLatin1(kMuteStyle).arg(QLatin1String(m_playMuted ? kVoiceClose : kVoiceOpen)));
}

void KcAdjustWidget::initUi()
{
    m_title = new QLabel(QObject::tr("ID_ADJUSTMENT"), this);
    m_title->setFixedHeight(scaled(kRowHeight));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setStyleSheet(m_labelStyle);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(scaled(16), scaled(12), scaled(10), scaled(2));
    titleRow->addWidget(m_title, 0, Qt::AlignLeft);

    auto* separator = new QFrame(this);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QString::fromLatin1(kSeparatorStyle).arg(styleNumber(8)));

    m_cameraSwitch = makeSwitch(kIdCamera, kVideoOpen, kVideoHoverOpen);
    m_microSwitch = makeSwitch(kIdMicrophone, kAudioOpen, kAudioHoverOpen);

    m_volumeCaption = makeCaption(QObject::tr("ID_ADJUST_VOICE"), kCaptionWidth);
    m_muteButton = new QPushButton(this);
    m_muteButton->setObjectName(QLatin1String(kMuteName));
    m_muteButton->setProperty(kIdProperty, QLatin1String(kIdMute));
    m_muteButton->setFixedSize(scaled(kMuteButtonSize), scaled(kMuteButtonSize));
    applyMuteImage();
    connect(m_muteButton, &QPushButton::clicked, this, &KcAdjustWidget::slotSwitchBtnClicked);

    m_slider = new RqSlider2(this);
    m_slider->setObjectName(QLatin1String(kSliderName));
    m_slider->setFixedSize(scaled(kPanelSliderWidth), scaled(kPanelSliderHeight));
    m_slider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The range comes before the value: a slider's default maximum is 99, so a volume of 100 would
    // be cut to 99.
    m_slider->setRange(0, 100);
    m_slider->setValue(m_volume); // before connecting: building the panel calls no device
    m_slider->setStyleSheet(m_sliderStyle);
    connect(m_slider, &QSlider::valueChanged, this, &KcAdjustWidget::slotSliderValueChanged);

    m_qualityCaption = makeCaption(QObject::tr("ID_VIDEO_WIDGET_QUALITY"), kCaptionWidth);
    // The caption and the help button stay hidden until setUserType(true) shows the quality row.
    m_qualityCaption->hide();
    m_questionButton = new QPushButton(this);
    m_questionButton->setObjectName(QLatin1String(kQuestionName));
    m_questionButton->setProperty(kIdProperty, QLatin1String(kIdQuestion));
    m_questionButton->setFixedSize(scaled(kQuestionSize), scaled(kQuestionSize));
    m_questionButton->setIconSize(QSize(scaled(kQuestionSize), scaled(kQuestionSize)));
    m_questionButton->setStyleSheet(m_questionStyle);
    m_questionButton->hide();
    connect(m_questionButton, &QPushButton::clicked, this, &KcAdjustWidget::slotSwitchBtnClicked);
    m_standardBox = makeQualityBox(kIdStandard, KcAdjustWidget::tr("ID_VIDEO_SD"), false);
    // HD is just the starting state; setUserType(true) replaces it with the stored choice.
    m_highBox = makeQualityBox(kIdHigh, QObject::tr("ID_VIDEO_HD"), true);

    auto* switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(scaled(40), 0, scaled(116), 0);
    switchRow->addWidget(m_cameraSwitch);
    switchRow->addStretch();
    switchRow->addWidget(m_microSwitch);

    auto* volumeRow = new QHBoxLayout;
    volumeRow->setContentsMargins(scaled(60), 0, 0, 0);
    volumeRow->setSpacing(0);
    volumeRow->addWidget(m_volumeCaption);
    volumeRow->addSpacing(scaled(28));
    volumeRow->addWidget(m_muteButton);
    volumeRow->addSpacing(scaled(20));
    volumeRow->addWidget(m_slider);
    volumeRow->addStretch();

    auto* qualityRow = new QHBoxLayout;
    qualityRow->setContentsMargins(scaled(60), 0, 0, 0);
    qualityRow->setSpacing(0);
    qualityRow->addWidget(m_qualityCaption);
    qualityRow->addSpacing(scaled(4));
    qualityRow->addWidget(m_questionButton);
    qualityRow->addSpacing(scaled(18));
    qualityRow->addWidget(m_standardBox);
    qualityRow->addSpacing(scaled(38));
    qualityRow->addWidget(m_highBox);
    qualityRow->addStretch();

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(scaled(2));
    layout->addLayout(titleRow);
    layout->addSpacing(scaled(2));
    layout->addWidget(separator);
    layout->addSpacing(scaled(20));
    if (m_isSpeaker) {
        layout->addLayout(switchRow);
        layout->addStretch();
    } else {
        // The row has no parent yet, so it must be deleted by hand. That frees the layout but not
        // the two buttons, which belong to the panel; they are hidden instead, and their pointers
        // stay valid.
        delete switchRow;
        m_cameraSwitch->hide();
        m_microSwitch->hide();
    }
    layout->addLayout(volumeRow);
    layout->addStretch();
    layout->addLayout(qualityRow);
    layout->addSpacing(scaled(40));
    setLayout(layout);
}

// Needs initUi() first, since the row's widgets are used without a null test, and the speaker
// flag, since it picks the height when the quality row is shown.
void KcAdjustWidget::setUserType(bool showQuality)
{
    if (!showQuality) {
        setFixedSize(scaled(kPanelWidth), scaled(kPanelNoQualityHeight));
        m_qualityCaption->hide();
        m_questionButton->hide();
        m_standardBox->hide();
        m_highBox->hide();
        if (m_camera)
            m_camera->setHD(false);
        return;
    }
    setFixedSize(scaled(kPanelWidth), scaled(m_isSpeaker ? kPanelSpeakerHeight : kPanelListenerHeight));
    m_qualityCaption->show();
    m_questionButton->show();
    m_standardBox->show();
    m_highBox->show();
    // The property holds text, not a bool. When it is unset it reads as an empty string, which is
    // not "true", so the panel shows SD.
    const bool hd = qApp->property(kIsHD).toString() == QLatin1String("true");
    m_highBox->setChecked(hd);
    m_standardBox->setChecked(!hd);
}

void KcAdjustWidget::slotSwitchBtnClicked()
{
    closeHelp();
    // sender() is null when the slot is called directly and not through a signal, hence the test.
    const QString id = sender() ? sender()->property(kIdProperty).toString() : QString();
    if (id == QLatin1String(kIdCamera)) {
        // While this property is set the camera switch is refused: the toast signal goes out, and
        // the flag, the device and the image stay as they are.
        if (qApp->property(kVisualizerRunning).toBool()) {
            emit showToast();
            return;
        }
        // On the first click m_cameraOff goes from false to true, the camera is muted, the
        // application property follows and the closed images appear. The property is written even
        // when there is no camera.
        m_cameraOff = !m_cameraOff;
        if (m_camera)
            m_camera->setVideoMute(m_cameraOff);
        qApp->setProperty(kLocalVideoMute, m_cameraOff);
        if (m_cameraOff)
            applySwitchImages(m_cameraSwitch, kVideoClose, kVideoHoverClose);
        else
            applySwitchImages(m_cameraSwitch, kVideoOpen, kVideoHoverOpen);
    } else if (id == QLatin1String(kIdMicrophone)) {
        // The panel keeps its own mute state and does not ask the device, so the flag and the
        // image change even without a device manager.
        m_microMuted = !m_microMuted;
        if (m_deviceManager)
            m_deviceManager->getAudioinput()->setMute(m_microMuted);
        if (m_microMuted)
            applySwitchImages(m_microSwitch, kAudioClose, kAudioHoverClose);
        else
            applySwitchImages(m_microSwitch, kAudioOpen, kAudioHoverOpen);
    } else if (id == QLatin1String(kIdMute)) {
        // Muting leaves m_volume and the slider alone, so the chosen level stays visible while the
        // sound is off.
        m_playMuted = !m_playMuted;
        if (m_deviceManager)
            m_deviceManager->getPlayout()->setMute(m_playMuted);
        applyMuteImage();
    } else if (id == QLatin1String(kIdQuestion)) {
        // closeHelp() above has already dropped an open bubble, so this makes a new one at the
        // present cursor position.
        showHelp();
    }
}

void KcAdjustWidget::slotSliderValueChanged(int value)
{
    closeHelp();
    m_volume = value;
    // Muting follows the slider: 0 mutes and any other value unmutes, even after the mute button
    // was used. With the sound muted at 40, a drag to 41 turns it on again.
    m_playMuted = value == 0;
    if (m_deviceManager) {
        IKcDevicePlayout* playout = m_deviceManager->getPlayout();
        playout->setMute(m_playMuted);
        playout->setVolume(value);
    }
    applyMuteImage();
}

void KcAdjustWidget::slotCheckBtnClicked(bool)
{
    closeHelp();
    const bool hd = sender() && sender()->property(kIdProperty).toString() == QLatin1String(kIdHigh);
    // The two boxes act as a radio pair: the clicked one always ends checked.
    m_highBox->setChecked(hd);
    m_standardBox->setChecked(!hd);
    saveVideoQuality(hd);
    // Outside a speaker classroom the choice is stored but not sent to the camera.
    if (m_isSpeaker && m_camera)
        m_camera->setHD(hd);
}

// Writes the choice as text to the settings and to the application property that setUserType()
// reads, then saves the settings. Without a settings manager none of the three steps happens.
void KcAdjustWidget::saveVideoQuality(bool hd)
{
    const QString text = hd ? QStringLiteral("true") : QStringLiteral("false");
    if (!m_configManager) {
        qWarning() << "device-adjust panel: no settings manager, video quality not stored";
        return;
    }
    m_configManager->setConfigValue(QLatin1String(kIsHD), text);
    qApp->setProperty(kIsHD, text);
    m_configManager->saveConfig();
}

// Places the bubble at the cursor plus an offset that grows with the scale. The panel is its
// parent, so a bubble that is still open is destroyed together with the panel.
void KcAdjustWidget::showHelp()
{
    if (!m_help) {
        m_help = new KcToolTipHelp();
        m_help->setParent(this);
    }
    const QPoint point = QCursor::pos() + QPoint(int(kHelpOffsetX * m_scale), int(kHelpOffsetY * m_scale));
    m_help->SetMesseage(QObject::tr("ID_UPLOAD_LOCAL_VIDEO"), &point, true);
}

// Hides the bubble at once, because deleteLater() waits for the event loop. Clearing m_help makes
// a second call do nothing and lets showHelp() make a new bubble.
void KcAdjustWidget::closeHelp()
{
    if (!m_help)
        return;
    m_help->hide();
    m_help->deleteLater();
    m_help = nullptr;
}

bool KcAdjustWidget::event(QEvent* event)
{
    // Losing activation to another window hides the panel without destroying it, so the switch
    // states are kept for the next showing.
    if (event->type() == QEvent::WindowDeactivate && QApplication::activeWindow() != this) {
        closeHelp();
        hide();
    }
    return QDialog::event(event);
}

void KcAdjustWidget::mousePressEvent(QMouseEvent* event)
{
    closeHelp();
    // The position is relative to the panel, as mouseMoveEvent() needs it for the offset.
    m_pressPos = event->pos();
    m_dragging = true;
    QDialog::mousePressEvent(event);
}

void KcAdjustWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Subtracting the press position keeps the grabbed point of a top-level panel under the
    // cursor: pressed at (30, 10), with the cursor now at (530, 210) on the screen, the panel
    // moves to (500, 200).
    if (m_dragging)
        move(event->globalPos() - m_pressPos);
    QDialog::mouseMoveEvent(event);
}

void KcAdjustWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void KcAdjustWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The white area is inset by the shadow width on each side to leave room for the rings: with a
    // width of 10, the last ring is 9 pixels out and lies one pixel inside the widget's edge.
    const QRectF panel = QRectF(rect()).adjusted(m_shadowWidth, m_shadowWidth, -m_shadowWidth, -m_shadowWidth);
    QPainterPath path;
    path.addRoundedRect(panel, m_radius, m_radius);
    painter.fillPath(path, Qt::white);
    // A soft shadow: one-pixel rings fading outwards.
    for (int i = 0; i < m_shadowWidth; ++i) {
        QPainterPath ring;
        ring.addRoundedRect(panel.adjusted(-i, -i, i, i), m_radius, m_radius);
        // Each ring is fainter than the one before; the lower limit of 0 keeps the alpha in
        // QColor's range when the steps use up the starting value.
        painter.setPen(QColor(0, 0, 0, std::max(0, kPanelShadowAlpha - kPanelShadowAlphaStep * i)));
        painter.drawPath(ring);
    }
}
