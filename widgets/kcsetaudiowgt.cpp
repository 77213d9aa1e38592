/*
 * Builds the audio page and keeps three things in step: the widgets, the engine's audio devices
 * and the stored settings. The setters hand over the managers, initWidget() creates the controls,
 * and loadAudioConfig() then fills them; before initWidget() the loading and device-change methods
 * return at once. A user's choice runs through a slot to the device and then to the store, while
 * engine signals come back through the device manager's relay object. Both device lists share
 * their slots and are told apart by the scene name given to each.
 */
#include "kcsetaudiowgt.h"

#include "kccombobox.h"
#include "kcdeviceadjustconstants.h"
#include "kcvolumnrule.h"
#include "kcwidgetscale.h"
#include "rqslider2.h"

#include <ikcconfigmanager.h>
#include <ikcdeviceaudioinput.h>
#include <ikcdevicemanger.h>
#include <ikcdeviceplayout.h>

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KcDeviceAdjustConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

namespace {

// Sizes at scale 1; the layout code multiplies each by the page's scale through px() or
// styleNumber().
constexpr int kRowLeftMargin = 102;
constexpr int kCaptionHeight = 22;
constexpr int kCaptionFontSize = 16;
constexpr int kListWidth = 216;
constexpr int kListHeight = 32;
constexpr int kTestButtonWidth = 65;
constexpr int kTestButtonHeight = 30;
constexpr int kWideWidth = 398;
constexpr int kMeterHeight = 18;
constexpr int kSliderRowHeight = 30;

// Puts widget in a row of its own at the page's left margin.
QHBoxLayout* row(double scale, QWidget* widget)
{
    // Created without a parent: the layout it is added to takes ownership.
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(px(kRowLeftMargin, scale), 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(widget);
    layout->addStretch();
    return layout;
}

} // namespace

KcSetAudioWgt::KcSetAudioWgt(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
{
    // close() deletes the page, so it must be created with new and not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
}

// A list closes its drop-down as it is deleted, after this page's members are gone: it must no
// longer reach the page then.
KcSetAudioWgt::~KcSetAudioWgt()
{
    if (m_speakerList)
        m_speakerList->disconnect(this);
    if (m_microList)
        m_microList->disconnect(this);
}

void KcSetAudioWgt::setIKcConfigManager(IKcConfigManager* configManager)
{
    m_configManager = configManager;
}

void KcSetAudioWgt::setIKcDeviceManger(IKcDeviceManger* deviceManager)
{
    // Call this once for each manager: a second call with the same one would connect the relay
    // again and run both slots twice for every signal.
    m_deviceManager = deviceManager;
    if (!deviceManager)
        return;
    m_playout = deviceManager->getPlayout();
    m_audioInput = deviceManager->getAudioinput();
    QObject* relay = deviceManager->getObject();
    // The relay is known here only as a QObject, so the connections go by signature text. A
    // signature that does not match fails at run time with a warning, not when compiling.
    connect(relay, SIGNAL(signalVolume(int)), this, SLOT(slotSetMicroSliderValue(int)));
    connect(relay, SIGNAL(signalOnAudioDeviceStateChanged(QString, int, int)), this,
            SLOT(slotOnAudioDeviceStateChanged(QString, int, int)));
}

// Fills the scaled sizes into the style templates. It has to run before the widgets are made,
// because makeDeviceList() and initWidget() copy the finished strings into them.
void KcSetAudioWgt::initStyleSheet()
{
    // Each chained arg() fills the lowest marker number still open, so the order of the calls for
    // the list style is the order of %1 to %8. Swapping two calls would swap two sizes.
    const double s = m_scale;
    // %9, the arrow picture, stays open until the style is applied.
    m_listStyle = QString::fromLatin1(kListStyle)
                      .arg(px(12, s))
                      .arg(styleNumber(2 * s))
                      .arg(styleNumber(8 * s))
                      .arg(styleNumber(12 * s))
                      .arg(styleNumber(8 * s))
                      .arg(styleNumber(10 * s))
                      .arg(styleNumber(30 * s))
                      .arg(styleNumber(1 * s));
    m_popupStyle = QString::fromLatin1(kPopupStyle).arg(styleNumber(1 * s), styleNumber(30 * s), styleNumber(6 * s));
    m_buttonStyle = QString::fromLatin1(kTestButtonStyle).arg(styleNumber(4 * s), styleNumber(14 * s));
    m_sliderStyle = QString::fromLatin1(kSliderStyle)
                        .arg(styleNumber(kSliderGroove * s), styleNumber(kSliderRadius * s),
                             styleNumber(kSliderHandle * s), styleNumber(kSliderHandleMargin * s),
                             styleNumber(kSliderHandleRadius * s));
    m_checkStyle = QString::fromLatin1(kAudioCheckStyle).arg(styleNumber(20 * s), styleNumber(10 * s), styleNumber(14 * s));
}

QString KcSetAudioWgt::listStyle(bool arrowUp) const
{
    // Fills the one marker initStyleSheet() left open. m_listStyle itself stays unchanged, so it
    // can be completed again each time the arrow turns.
    return m_listStyle.arg(QLatin1String(arrowUp ? kArrowUp : kArrowDown));
}

// Makes a list for one scene. The scene name comes back as the second argument of both signals,
// which is how the shared slots know whether the speaker or the microphone list was used.
KcComboBox* KcSetAudioWgt::makeDeviceList(const QString& scene)
{
    auto* list = new KcComboBox(this);
    list->setObjectName(QLatin1String(kComboName));
    list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    list->setFixedSize(px(kListWidth, m_scale), px(kListHeight, m_scale));
    list->setCurScene(scene);
    list->setStyleSheet(listStyle(false));
    auto* popup = new QListView(list);
    popup->setStyleSheet(m_popupStyle);
    list->setView(popup);
    connect(list, &KcComboBox::signalActivated, this, &KcSetAudioWgt::slotComboBoxIndexChanged);
    connect(list, &KcComboBox::signalDownArrow, this, &KcSetAudioWgt::slotComboBoxDownArrowChanged);
    return list;
}

// Call once, before loadAudioConfig(). The signals of each control are connected here, so later
// value changes made by code can reach the slots as well.
void KcSetAudioWgt::initWidget()
{
    initStyleSheet();
    const double s = m_scale;
    const QString captionStyle = QString::fromLatin1(kCaptionStyle).arg(styleNumber(kCaptionFontSize * s));

    auto* speakerCaption = new QLabel(QObject::tr("ID_SPEAKER"), this);
    speakerCaption->setFixedHeight(px(kCaptionHeight, s));
    speakerCaption->setStyleSheet(captionStyle);

    m_speakerList = makeDeviceList(QLatin1String(kSpeakerScene));

    m_testButton = new QPushButton(this);
    m_testButton->setObjectName(QLatin1String(kTestButtonName));
    m_testButton->setFixedSize(px(kTestButtonWidth, s), px(kTestButtonHeight, s));
    m_testButton->setText(QObject::tr("ID_TEST"));
    m_testButton->setStyleSheet(m_buttonStyle);
    connect(m_testButton, &QPushButton::clicked, this, &KcSetAudioWgt::slotAudioTestClicked);

    auto* microCaption = new QLabel(QObject::tr("ID_MICROPONE"), this);
    microCaption->setFixedHeight(px(kCaptionHeight, s));
    microCaption->setStyleSheet(captionStyle);

    m_microList = makeDeviceList(QLatin1String(kMicroScene));

    m_meter = new KcVolumnRule(this, s, QColor(255, 255, 255, 255));
    m_meter->setFixedSize(px(kWideWidth, s), px(kMeterHeight, s));

    m_slider = new RqSlider2(this);
    m_slider->setObjectName(QLatin1String(kSliderName));
    m_slider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slider->setFixedSize(px(kWideWidth, s), px(kSliderRowHeight, s));
    // A QSlider's default maximum is 99, so without this line a volume of 100 would be cut to 99.
    m_slider->setMaximum(100);
    m_slider->setMinimum(0);
    m_slider->setStyleSheet(m_sliderStyle);
    connect(m_slider, &QSlider::valueChanged, this, &KcSetAudioWgt::slotSliderMicroValueChanged);

    m_autoAdjustBox = new QCheckBox(this);
    m_autoAdjustBox->setObjectName(QLatin1String(kCheckBoxName));
    m_autoAdjustBox->setProperty(kIdProperty, QLatin1String(kAutoAdjustId));
    m_autoAdjustBox->setText(KcSetAudioWgt::tr("ID_ADJUST_VOLUMN"));
    m_autoAdjustBox->setStyleSheet(m_checkStyle);
    m_autoAdjustBox->setChecked(false);
    // clicked() comes from the user's action and not from setChecked(), so loading the stored
    // state does not run the slot, which would flip and save it.
    connect(m_autoAdjustBox, &QCheckBox::clicked, this, &KcSetAudioWgt::slotCheckBtnClicked);

    auto* speakerRow = row(s, m_speakerList);
    // row() left the list at position 0 and a stretch at 1. The gap goes in at 1 and the button at
    // 2, which moves the stretch to 3 and keeps the row at the left.
    speakerRow->insertSpacing(1, px(20, s));
    speakerRow->insertWidget(2, m_testButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(px(61, s));
    layout->addLayout(row(s, speakerCaption));
    layout->addSpacing(px(21, s));
    layout->addLayout(speakerRow);
    layout->addSpacing(px(43, s));
    layout->addLayout(row(s, microCaption));
    layout->addSpacing(px(21, s));
    layout->addLayout(row(s, m_microList));
    layout->addSpacing(px(16, s));
    layout->addLayout(row(s, m_meter));
    layout->addSpacing(px(12, s));
    layout->addLayout(row(s, m_slider));
    layout->addSpacing(px(25, s));
    layout->addLayout(row(s, m_autoAdjustBox));
    layout->addStretch();
}

// Refills the list and m_speakerIds together, so that position i means the same device in both.
// Clearing comes first, so a missing playout device leaves both empty rather than stale.
void KcSetAudioWgt::fillSpeakers()
{
    m_speakerList->clear();
    m_speakerIds.clear();
    if (!m_playout)
        return;
    const int count = m_playout->getDeviceCount();
    for (int i = 0; i < count; ++i) {
        QString name, id;
        m_playout->getDevice(i, name, id);
        m_speakerList->insertItem(i, name, id);
        m_speakerIds.append(id);
    }
}

// Keeps m_microIds parallel to the microphone list in the same way; callers search the ids and use
// the position found as the list index.
void KcSetAudioWgt::fillMicrophones()
{
    m_microList->clear();
    m_microIds.clear();
    if (!m_audioInput)
        return;
    const int count = m_audioInput->getDeviceCount();
    for (int i = 0; i < count; ++i) {
        QString name, id;
        m_audioInput->getDevice(i, name, id);
        m_microList->insertItem(i, name, id);
        m_microIds.append(id);
    }
}

void KcSetAudioWgt::loadAudioConfig()
{
    if (!m_speakerList)
        return;
    fillSpeakers();
    // value(0) gives an empty string when there are no devices, where at(0) would be out of range.
    m_currentSpeakerId = m_speakerIds.value(0);

    // Cleared here as well because fillMicrophones() runs only when both devices exist; otherwise
    // old entries would remain.
    m_microList->clear();
    m_microIds.clear();
    if (m_playout && m_audioInput) {
        const int volume = m_audioInput->getVolume();
        m_slider->setValue(volume); // the slider's handler applies it to the microphone and the meter
        // The slider emits nothing if the volume equals its present value, so the meter is set
        // directly too.
        m_meter->setVolume(volume);
        fillMicrophones();
    }
    m_currentMicroId = m_microIds.value(0);

    if (!m_configManager)
        return;
    const QVariantMap stored = m_configManager->getConfigValue(QLatin1String(kAudioProperty)).toMap();
    // A stored id that is no longer among the devices matches nothing, and the first device taken
    // above stays current. The stored value is not changed by this.
    const QString speaker = stored.value(QLatin1String(kAudioSpeakerKey)).toString();
    for (int i = 0; i < m_speakerIds.size(); ++i) {
        if (m_speakerIds.at(i) == speaker) {
            m_speakerList->setCurrentIndex(i);
            m_currentSpeakerId = speaker;
        }
    }
    const QString micro = stored.value(QLatin1String(kAudioMicrophoneKey)).toString();
    for (int i = 0; i < m_microIds.size(); ++i) {
        if (m_microIds.at(i) == micro) {
            m_microList->setCurrentIndex(i);
            m_currentMicroId = micro;
        }
    }
    m_autoAdjust = stored.value(QLatin1String(kAutoAdjustKey), false).toBool();
    m_autoAdjustBox->setChecked(m_autoAdjust);
    // Sent for the off state as well, so the engine follows the stored switch whatever it was
    // doing before.
    if (m_audioInput)
        m_audioInput->startTest(m_autoAdjust, kMeasureIntervalMs, kMeasureSmooth);
}

// Takes the first folder registered for the search prefix. No separator is added between folder
// and file name, and with no folder registered the result is the bare file name.
QString KcSetAudioWgt::testFile() const
{
    const QStringList folders = QDir::searchPaths(QLatin1String(kAudioSearchPrefix));
    return folders.value(0) + QLatin1String(kTestFileName);
}

void KcSetAudioWgt::slotAudioTestClicked()
{
    const QString file = testFile();
    // One button starts and stops the sound: the flag is flipped first, and the label then names
    // what the next click will do. stopAudioTest() relies on the same flag.
    m_testing = !m_testing;
    m_testButton->setText(m_testing ? QObject::tr("ID_AUDIO_STOP") : QObject::tr("ID_TEST"));
    if (m_deviceManager)
        m_deviceManager->getPlayout()->startTest(file, m_testing);
}

void KcSetAudioWgt::stopAudioTest()
{
    // Does nothing unless a test runs, so callers may use it at any time and more than once.
    if (!m_testing)
        return;
    m_testing = false;
    if (m_testButton)
        m_testButton->setText(QObject::tr("ID_TEST"));
    if (m_deviceManager)
        m_deviceManager->getPlayout()->startTest(testFile(), false);
}

void KcSetAudioWgt::slotCheckBtnClicked(bool)
{
    // The slot ignores the click's argument and flips the flag instead. This works because
    // loadAudioConfig() sets the box and m_autoAdjust to the same value; code that changes one
    // must change the other.
    m_autoAdjust = !m_autoAdjust;
    if (m_audioInput)
        m_audioInput->startTest(m_autoAdjust, kMeasureIntervalMs, kMeasureSmooth);
    if (m_configManager) {
        m_configManager->setConfigValue(QLatin1String(kAutoAdjustKey), m_autoAdjust);
        m_configManager->saveConfig();
    }
}

// The path by which a volume reaches the microphone, whether the user moved the slider, the stored
// page was loaded or the engine reported a new level.
void KcSetAudioWgt::slotSliderMicroValueChanged(int value)
{
    m_microVolume = value;
    if (m_audioInput)
        m_audioInput->setVolume(value);
    if (m_meter)
        m_meter->setVolume(value);
}

void KcSetAudioWgt::slotComboBoxIndexChanged(int index, QString type)
{
    if (index < 0)
        return;
    QString key;
    QString id;
    if (type == QLatin1String(kSpeakerScene)) {
        id = m_speakerList->itemData(index).toString();
        m_currentSpeakerId = id;
        if (m_playout)
            m_playout->selectDevice(id);
        key = QLatin1String(kAudioSpeakerKey);
    } else if (type == QLatin1String(kMicroScene)) {
        id = m_microList->itemData(index).toString();
        m_currentMicroId = id;
        if (m_audioInput)
            m_audioInput->selectDevice(id);
        key = QLatin1String(kAudioMicrophoneKey);
    } else {
        // Leaves before the save below, which would otherwise store an empty id under an empty
        // key.
        return;
    }
    if (m_configManager) {
        m_configManager->setConfigValue(key, id);
        m_configManager->saveConfig();
    }
}

void KcSetAudioWgt::slotComboBoxDownArrowChanged(bool isDown, QString type)
{
    KcComboBox* list = nullptr;
    if (type == QLatin1String(kSpeakerScene))
        list = m_speakerList;
    else if (type == QLatin1String(kMicroScene))
        list = m_microList;
    // The style is set again only for a list with entries; an empty one keeps its arrow as it was.
    if (list && list->count() > 0)
        list->setStyleSheet(listStyle(isDown));
}

void KcSetAudioWgt::slotSetMicroSliderValue(int nValue)
{
    // The relay may be connected before initWidget() has made the slider and the meter.
    if (!m_slider)
        return;
    m_slider->setValue(nValue); // clamped to 0..100; a change reaches the microphone through the slider
    m_meter->setVolume(nValue);
}

// Selects the current device again after a refill, or the first one if it is gone. With ids {a, b,
// c} and current b it selects 1 and returns b; once b is unplugged, {a, c} gives index 0 and
// returns a. With no ids it returns an empty string.
QString KcSetAudioWgt::keepOrReplace(KcComboBox* list, const QStringList& ids, const QString& current) const
{
    const int kept = ids.indexOf(current);
    if (kept >= 0) {
        list->setCurrentIndex(kept);
        return current;
    }
    list->setCurrentIndex(0);
    return ids.value(0);
}

// The arguments are ignored: whichever device changed, both lists are read again and both choices
// are settled anew.
void KcSetAudioWgt::slotOnAudioDeviceStateChanged(QString, int, int)
{
    if (!m_speakerList)
        return;
    fillSpeakers();
    m_currentSpeakerId = keepOrReplace(m_speakerList, m_speakerIds, m_currentSpeakerId);
    // The playout device is switched here only while the test sound is running, whereas the
    // microphone below is selected each time.
    if (m_testing && m_playout)
        m_playout->selectDevice(m_currentSpeakerId);
    if (m_configManager) {
        // A replacement is stored too, so a device that was unplugged and comes back is not chosen
        // again by itself.
        m_configManager->setConfigValue(QLatin1String(kAudioSpeakerKey), m_currentSpeakerId);
        m_configManager->saveConfig();
    }

    fillMicrophones();
    m_currentMicroId = keepOrReplace(m_microList, m_microIds, m_currentMicroId);
    if (m_audioInput)
        m_audioInput->selectDevice(m_currentMicroId);
    if (m_configManager) {
        m_configManager->setConfigValue(QLatin1String(kAudioMicrophoneKey), m_currentMicroId);
        m_configManager->saveConfig();
    }
}
