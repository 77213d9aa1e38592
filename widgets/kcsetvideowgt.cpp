/*
 * Builds the video page and turns each choice on it into a switch command for the setting manager.
 * Call initWidget() once, before startPreview(), which fills the lists, shows the stored choices
 * and then plays the default source; stopPreview() undoes this when the page is left. The scene id
 * links everything: lists and default buttons carry it, RTSP buttons carry an id that is mapped to
 * it, and listOf(), addressOf() and rtspButtonOf() turn it back into widgets. The page stores no
 * choice itself: it reads them from the configuration and sends changes through sendSwitch().
 */
#include "kcsetvideowgt.h"

#include "kcbasevideowidget.h"
#include "kccombobox.h"
#include "kcsettingpageconstants.h"
#include "kctoastwidget.h"
#include "kcwidgetids.h"
#include "kcwidgetscale.h"

#include <ikcclassroommanager.h>
#include <ikcconfigmanager.h>
#include <ikcdevicecamera.h>
#include <ikcdevicemanger.h>
#include <ikcsettingmanager.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantMap>

using namespace KcSettingPageConstants;
using namespace KcWidgetIds;
using KcWidgetScale::px;

namespace {

Q_LOGGING_CATEGORY(lcVideoPage, "kc.widgets.videopage")

QHBoxLayout* row()
{
    // No margins and no spacing, so that only the gaps added by hand count. The layout has no
    // parent until it is added to another one, which then owns it.
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// True for the scenes that have both a list and an address field. The booth has only a list, and
// the recorded broadcast only an address.
bool usesAddressEdit(const QString& scene)
{
    return scene == QLatin1String(ID_VIDEO_SCENARIO_TEACHER) || scene == QLatin1String(ID_VIDEO_SCENARIO_STUDENT);
}

} // namespace

KcSetVideoWgt::KcSetVideoWgt(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
{
    // Closing the page deletes it, so it has to live on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
}

KcSetVideoWgt::~KcSetVideoWgt()
{
    // The lists outlive this part of the page: a list whose popup is open closes it while
    // QWidget deletes the children and would report the arrow to a page already gone.
    for (KcComboBox* list : findChildren<KcComboBox*>())
        list->disconnect(this);
}

void KcSetVideoWgt::setIKcClassRoomManager(IKcClassRoomManager* manager)
{
    // The setting manager is fetched along with the classroom manager. Until it is set, the lists
    // hold only the "none" entry and no switch command is sent.
    m_classroom = manager;
    if (manager)
        m_videoSettings = manager->getSettingManager();
}

void KcSetVideoWgt::setIKcDeviceManger(IKcDeviceManger* manager)
{
    m_devices = manager;
    if (manager)
        m_camera = manager->getCamera();
}

void KcSetVideoWgt::setIKcConfigManager(IKcConfigManager* manager)
{
    m_config = manager;
}

// Builds the whole list style anew for the given arrow. All nine values go into one arg() call,
// which replaces the markers in a single pass. At scale 1.5 the font size 12 becomes 18.
QString KcSetVideoWgt::listStyle(const char* arrowPicture) const
{
    const auto n = [this](double design) { return KcWidgetScale::styleNumber(design * m_scale); };
    return QString::fromLatin1(kListStyle)
        .arg(n(12), n(2), n(8), n(12), n(8), n(10), n(30), n(1), QString::fromLatin1(arrowPicture));
}

// Must run before the make functions, which copy these strings into the widgets they create.
void KcSetVideoWgt::initStyleSheet()
{
    const auto n = [this](double design) { return KcWidgetScale::styleNumber(design * m_scale); };
    m_listStyle = listStyle(kComboDownPicture);
    m_popupStyle = QString::fromLatin1(kPopupStyle).arg(n(1), n(30), n(6));
    m_addressStyle = QString::fromLatin1(kAddressStyle).arg(n(4));
    m_captionStyle = QString::fromLatin1(kCaptionStyle).arg(n(14));
    // Two chained calls: the first fills %1, the radius, and the second %2, the font size.
    m_setDefaultStyle = QString::fromLatin1(kSetDefaultStyle).arg(px(4, m_scale)).arg(px(14, m_scale));
    m_currentDefaultStyle = QString::fromLatin1(kCurrentDefaultStyle).arg(n(4), n(14));
    m_rtspButtonStyle = QString::fromLatin1(kRtspButtonStyle).arg(n(4), n(16), n(9));
}

KcComboBox* KcSetVideoWgt::makeList(const QString& scene)
{
    auto* list = new KcComboBox(this);
    list->setObjectName(QLatin1String(kListName));
    list->setFixedSize(px(kListWidth, m_scale), px(kRowHeight, m_scale));
    list->setStyleSheet(m_listStyle);
    auto* popup = new QListView(list);
    popup->setStyleSheet(m_popupStyle);
    list->setView(popup);
    // The scene comes back with each signal of the list, so one pair of slots can serve all three
    // lists.
    list->setCurScene(scene);
    connect(list, &KcComboBox::signalActivated, this, &KcSetVideoWgt::slotComboBoxIndexChanged);
    connect(list, &KcComboBox::signalDownArrow, this, &KcSetVideoWgt::slotComboBoxDownArrowChanged);
    return list;
}

QLineEdit* KcSetVideoWgt::makeAddressEdit()
{
    auto* edit = new QLineEdit(this);
    edit->setFixedSize(px(kAddressWidth, m_scale), px(kRowHeight, m_scale));
    edit->setPlaceholderText(QObject::tr("ID_INPUT_STREAM_ADDRESS"));
    // Turns off the field's own right-click menu; the event is left to the parent instead.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setStyleSheet(m_addressStyle);
    return edit;
}

QPushButton* KcSetVideoWgt::makeRtspButton(const QString& id)
{
    auto* button = new QPushButton(this);
    button->setFixedSize(px(kRtspButtonWidth, m_scale), px(kRowHeight, m_scale));
    button->setStyleSheet(m_rtspButtonStyle);
    // slotRtspButtonClicked() reads this id from the sender to learn which row was clicked. It is
    // a button id and not a scene id.
    button->setProperty(kScenarioIdProperty, id);
    connect(button, &QPushButton::clicked, this, &KcSetVideoWgt::slotRtspButtonClicked);
    return button;
}

QPushButton* KcSetVideoWgt::makeDefaultButton(const QString& scene, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(kDefaultButtonName));
    button->setFixedSize(px(kDefaultButtonWidth, m_scale), px(kRowHeight, m_scale));
    button->setStyleSheet(m_setDefaultStyle);
    // Here the property holds the scene itself, which slotPushButtonClicked() uses without any
    // mapping.
    button->setProperty(kScenarioIdProperty, scene);
    connect(button, &QPushButton::clicked, this, &KcSetVideoWgt::slotPushButtonClicked);
    return button;
}

// Creates the widgets first and the layouts after them. Call it once: the list and button members
// are null before it, and most other methods use them without a check.
void KcSetVideoWgt::initWidget()
{
    const double s = m_scale;
    initStyleSheet();

    m_preview = new KcBaseVideoWidget(this);
    m_preview->setFixedSize(px(kPreviewWidth, s), px(kPreviewHeight, s));
    m_preview->initWidget();
    m_preview->setStyleSheet(QLatin1String(kPreviewStyle));
    m_preview->setVideoStreamType(false, true);

    auto* title = new QLabel(QObject::tr("ID_VIDEO_SELECT"), this);
    title->setFixedSize(px(kPageTitleWidth, s), px(kPageTitleHeight, s));
    title->setStyleSheet(QString::fromLatin1(kPageTitleStyle).arg(KcWidgetScale::styleNumber(kPageTitleFontSize * s)));

    const auto caption = [this, s](const char* id) {
        auto* label = new QLabel(QObject::tr(id), this);
        label->setFixedSize(px(kCaptionWidth, s), px(kCaptionHeight, s));
        label->setStyleSheet(m_captionStyle);
        return label;
    };
    QLabel* teacherCaption = caption("ID_VIDEO_SPEAKER");
    QLabel* studentCaption = caption("ID_VIDEO_STUDENT");
    QLabel* boothCaption = caption("ID_VIDEO_BOOTH");
    QLabel* recordCaption = caption("ID_RECORD_BROADCAST");

    m_teacherList = makeList(QLatin1String(ID_VIDEO_SCENARIO_TEACHER));
    m_studentList = makeList(QLatin1String(ID_VIDEO_SCENARIO_STUDENT));
    m_boothList = makeList(QLatin1String(ID_VIDEO_SCENARIO_BOOTH));
    m_teacherAddress = makeAddressEdit();
    m_studentAddress = makeAddressEdit();
    m_recordAddress = makeAddressEdit();
    m_teacherRtsp = makeRtspButton(QLatin1String(ID_RTSP_BUTTON_TEACHER));
    m_studentRtsp = makeRtspButton(QLatin1String(ID_RTSP_BUTTON_STUDENT));
    m_recordRtsp = makeRtspButton(QLatin1String(ID_RTSP_BUTTON_RECORDEDBROADCAST));
    m_teacherDefault = makeDefaultButton(QLatin1String(ID_VIDEO_SCENARIO_TEACHER), QObject::tr("ID_DEFAULT_VIDEO"));
    m_studentDefault = makeDefaultButton(QLatin1String(ID_VIDEO_SCENARIO_STUDENT), QObject::tr("ID_SET_DEFAULT_VIDEO"));
    m_recordDefault =
        makeDefaultButton(QLatin1String(ID_VIDEO_SCENARIO_RECORDEDBROADCAST), QObject::tr("ID_SET_DEFAULT_VIDEO"));
    // The teacher and student address rows appear only when the IP camera entry is in use. The
    // recorded broadcast has no list to pick from, so its address stays in view.
    m_teacherAddress->hide();
    m_teacherRtsp->hide();
    m_studentAddress->hide();
    m_studentRtsp->hide();

    const int gap = px(kRowGap, s);
    const auto sourceRow = [gap](QLabel* label, KcComboBox* list, QPushButton* defaultButton) {
        QHBoxLayout* layout = row();
        layout->addWidget(label);
        layout->addSpacing(gap);
        layout->addWidget(list);
        // The booth row passes null here, as the booth has no default button.
        if (defaultButton) {
            layout->addSpacing(gap);
            layout->addWidget(defaultButton);
        }
        layout->addStretch();
        return layout;
    };
    const auto addressRow = [s](QLineEdit* edit, QPushButton* rtsp) {
        QHBoxLayout* layout = row();
        // Both widgets of this row can be hidden; it then takes no height, and only the fixed gaps
        // above and below it remain.
        layout->setContentsMargins(px(kAddressRowIndent, s), 0, 0, 0);
        layout->addWidget(edit);
        layout->addWidget(rtsp);
        layout->addStretch();
        return layout;
    };
    // Built separately because the address and its button stand where the other rows have their
    // list.
    QHBoxLayout* recordRow = row();
    recordRow->addWidget(recordCaption);
    recordRow->addSpacing(gap);
    recordRow->addWidget(m_recordAddress);
    recordRow->addWidget(m_recordRtsp);
    recordRow->addSpacing(gap);
    recordRow->addWidget(m_recordDefault);
    recordRow->addStretch();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(px(kPageLeftMargin, s), px(kPageTopMargin, s), 0, 0);
    page->setSpacing(0);
    page->addWidget(m_preview);
    page->addSpacing(px(20, s));
    page->addWidget(title);
    page->addSpacing(px(10, s));
    page->addLayout(sourceRow(teacherCaption, m_teacherList, m_teacherDefault));
    page->addSpacing(px(6, s));
    page->addLayout(addressRow(m_teacherAddress, m_teacherRtsp));
    page->addSpacing(px(10, s));
    page->addLayout(sourceRow(studentCaption, m_studentList, m_studentDefault));
    page->addSpacing(px(6, s));
    page->addLayout(addressRow(m_studentAddress, m_studentRtsp));
    page->addSpacing(px(10, s));
    page->addLayout(sourceRow(boothCaption, m_boothList, nullptr));
    page->addSpacing(px(16, s));
    page->addLayout(recordRow);
    page->addStretch();

    // Marks the teacher as default for the start; playDefaultSource() corrects it from the video
    // property.
    setDefaultButton(QLatin1String(ID_VIDEO_SCENARIO_TEACHER));
}

void KcSetVideoWgt::startPreview()
{
    // The unique connection lets startPreview() run again without a stop in between and still have
    // the slot called once per signal.
    if (m_videoSettings)
        connect(m_videoSettings->getObject(), SIGNAL(signalOnVideoDeveiceChanged()), this,
                SLOT(slotOnVideoDeviceChanged()), Qt::UniqueConnection);
    // From here on setInternetStatus() passes network changes to the camera.
    m_active = true;
    // The order matters: the stored choices can be found only in filled lists, and clearing the
    // lists later would lose the selection.
    initCameraList();
    loadVideoConfig();
    playDefaultSource();
}

void KcSetVideoWgt::stopPreview()
{
    m_active = false;
    if (m_videoSettings) {
        m_videoSettings->stopVideoSource();
        // Ends the refilling of the lists while the page is not in use; startPreview() connects
        // again and reads everything afresh.
        disconnect(m_videoSettings->getObject(), SIGNAL(signalOnVideoDeveiceChanged()), this,
                   SLOT(slotOnVideoDeviceChanged()));
    }
    if (m_preview)
        m_preview->setIKcUser(nullptr);
}

void KcSetVideoWgt::setInternetStatus(bool online)
{
    // A page that is not running, or a camera that is in a classroom, is left alone.
    if (!m_active || !m_camera || m_camera->isInClassRoom())
        return;
    m_camera->setNetworkState(online);
    // Going offline takes the user away from the preview. Coming back online only reports the
    // state here; playDefaultSource() is what gives the preview its user.
    if (!online && m_preview)
        m_preview->setIKcUser(nullptr);
}

void KcSetVideoWgt::playDefaultSource()
{
    if (!m_videoSettings)
        return;
    const QJsonObject property = m_videoSettings->getVideoProperty();
    // The property names the current scene and holds one object per scene. If the teacher's object
    // has isRtsp true, its RtspUrl is sent with type 1; a booth object without it sends its DevID
    // with type 3. Missing entries read as empty, which leads to the camera type with an empty id.
    const QString scene = property.value(QLatin1String("videoCurCamera")).toString();
    const QJsonObject source = property.value(QLatin1String("property")).toObject().value(scene).toObject();
    setDefaultButton(scene);
    if (source.value(QLatin1String("isRtsp")).toBool())
        sendSwitch(scene, true, kTypeRtsp, source.value(QLatin1String("RtspUrl")).toString());
    else
        sendSwitch(scene, true, scene == QLatin1String(ID_VIDEO_SCENARIO_BOOTH) ? kTypeBooth : kTypeCamera,
                   source.value(QLatin1String("DevID")).toString());
    if (m_classroom && m_preview)
        m_preview->setIKcUser(m_classroom->getLocalUser());
}

// Fills each list with "none" at 0 and the cameras from 1 on; the teacher and student lists end
// with the IP camera entry. Two cameras give those lists four entries and the booth list three.
// The code below depends on these positions.
void KcSetVideoWgt::initCameraList()
{
    const QList<KcComboBox*> lists {m_teacherList, m_studentList, m_boothList};
    for (KcComboBox* list : lists) {
        list->clear();
        list->insertItem(0, QObject::tr("ID_USB_NONE"), QString());
    }
    if (!m_videoSettings)
        return;
    const QMap<QString, KcCameraEntry> cameras = m_videoSettings->getVideoScenarioMap();
    int position = 1;
    // A QMap is walked in key order, so the same cameras get the same positions at each refill.
    for (auto it = cameras.cbegin(); it != cameras.cend(); ++it, ++position) {
        for (KcComboBox* list : lists)
            list->insertItem(position, it.value().name, it.value().id);
    }
    // The IP camera entry carries an empty id just like "none", so it has to be recognised by its
    // text or its last place.
    m_teacherList->addItem(QObject::tr("ID_IP_CAMERA"), QString());
    m_studentList->addItem(QObject::tr("ID_IP_CAMERA"), QString());
}

void KcSetVideoWgt::loadVideoConfig()
{
    if (!m_config)
        return;
    const QVariantMap stored = m_config->getConfigValue(QLatin1String(kVideoPropertyKey)).toMap();
    const auto select = [](KcComboBox* list, const QVariant& id) {
        const int index = list->findData(id.toString(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // findData() gives -1 for a camera that is no longer connected, and the list then shows
        // "none".
        list->setCurrentIndex(index < 0 ? 0 : index);
    };
    select(m_teacherList, stored.value(QStringLiteral("videoSpeakerInput")));
    select(m_studentList, stored.value(QStringLiteral("videoStudentInput")));
    select(m_boothList, stored.value(QStringLiteral("videoBoothInput")));
    m_teacherAddress->setText(stored.value(QStringLiteral("videoSpeakerAddress")).toString());
    m_studentAddress->setText(stored.value(QStringLiteral("videoStudentAddress")).toString());
    m_recordAddress->setText(stored.value(QStringLiteral("videoRecordAddress")).toString());

    const auto showAddress = [](KcComboBox* list, QLineEdit* edit, QPushButton* rtsp, const QVariant& visible) {
        // The flag is compared as text; a stored boolean true also converts to "true", while a
        // missing value counts as false.
        const bool rtspUsed = visible.toString() == QLatin1String("true");
        edit->setVisible(rtspUsed);
        rtsp->setVisible(rtspUsed);
        // Runs after select() and overrides its result: with an RTSP address in use, the last
        // entry, the IP camera, is shown as chosen.
        if (rtspUsed)
            list->setCurrentIndex(list->count() - 1);
    };
    showAddress(m_teacherList, m_teacherAddress, m_teacherRtsp, stored.value(QStringLiteral("videoSpeakerAddressVisible")));
    showAddress(m_studentList, m_studentAddress, m_studentRtsp, stored.value(QStringLiteral("videoStudentAddressVisible")));
}

void KcSetVideoWgt::slotComboBoxIndexChanged(int index, QString sScene)
{
    KcComboBox* list = listOf(sScene);
    // Also stops unknown scenes, for which listOf() gives null. Past this point the scene is
    // teacher, student or booth.
    if (!list || index < 0 || index >= list->count()) {
        qCWarning(lcVideoPage) << "pick ignored: no item" << index << "in the list of" << sScene;
        return;
    }
    const QString deviceId = index > 0 ? list->itemData(index).toString() : QString();
    // The booth must leave here: addressOf() and rtspButtonOf() answer for any scene but teacher
    // and student with the recorded broadcast's widgets, which the lines below would then hide.
    if (sScene == QLatin1String(ID_VIDEO_SCENARIO_BOOTH)) {
        sendSwitch(sScene, false, kTypeBooth, deviceId);
        return;
    }
    // The id cannot decide this, because "none" has an empty one too.
    const bool ipCamera = list->itemText(index) == QObject::tr("ID_IP_CAMERA");
    addressOf(sScene)->setVisible(ipCamera);
    rtspButtonOf(sScene)->setVisible(ipCamera);
    if (ipCamera)
        sendSwitch(sScene, false, kTypeRtsp, addressOf(sScene)->text());
    else
        sendSwitch(sScene, false, kTypeCamera, deviceId);
}

void KcSetVideoWgt::slotRtspButtonClicked()
{
    // sender() is null when the slot is called directly and not by a signal; the empty id then
    // ends in the warning below.
    const QString id = sender() ? sender()->property(kScenarioIdProperty).toString() : QString();
    QString scene;
    if (id == QLatin1String(ID_RTSP_BUTTON_TEACHER))
        scene = QLatin1String(ID_VIDEO_SCENARIO_TEACHER);
    else if (id == QLatin1String(ID_RTSP_BUTTON_STUDENT))
        scene = QLatin1String(ID_VIDEO_SCENARIO_STUDENT);
    else if (id == QLatin1String(ID_RTSP_BUTTON_RECORDEDBROADCAST))
        scene = QLatin1String(ID_VIDEO_SCENARIO_RECORDEDBROADCAST);
    else {
        qCWarning(lcVideoPage) << "RTSP button without a known id:" << id;
        return;
    }
    const QString address = addressOf(scene)->text();
    // The probe only warns. The switch is sent whatever its result, with the address as typed.
    probeAddress(scene, address);
    sendSwitch(scene, false, kTypeRtsp, address);
}

void KcSetVideoWgt::slotPushButtonClicked()
{
    const QString scene = sender() ? sender()->property(kScenarioIdProperty).toString() : QString();
    if (!m_videoSettings)
        return;
    // A click on the button of the current default ends here, so the running source is not
    // switched again.
    if (m_videoSettings->getVideoProperty().value(QLatin1String("videoCurCamera")).toString() == scene)
        return;
    if (usesAddressEdit(scene)) {
        KcComboBox* list = listOf(scene);
        QLineEdit* address = addressOf(scene);
        // isHidden() tells whether the field itself was hidden. isVisible() would also be false
        // while a parent of the page is not shown, and an RTSP source would be taken for a camera.
        if (!address->isHidden()) {
            probeAddress(scene, address->text());
            sendSwitch(scene, true, kTypeRtsp, address->text());
        } else if (list->count() >= 3) {
            // "None" cannot serve as default while a camera exists, so the first camera, at index
            // 1, is taken.
            if (list->currentIndex() == 0)
                list->setCurrentIndex(1);
            sendSwitch(scene, true, kTypeCamera, list->currentData().toString());
        } else {
            // With no camera connected the scene still becomes the default, with an empty device
            // id.
            sendSwitch(scene, true, kTypeCamera, QString());
        }
    } else if (scene == QLatin1String(ID_VIDEO_SCENARIO_RECORDEDBROADCAST)) {
        probeAddress(scene, m_recordAddress->text());
        sendSwitch(scene, true, kTypeRtsp, m_recordAddress->text());
    } else {
        qCWarning(lcVideoPage) << "default button without a known scenario:" << scene;
        return;
    }
    // Reached only for a known scene; the unknown one has returned above, so the buttons keep
    // their looks.
    setDefaultButton(scene);
}

void KcSetVideoWgt::slotComboBoxDownArrowChanged(bool isDown, QString sScene)
{
    // listOf() gives null for a scene without a list, and an empty list keeps its present arrow.
    KcComboBox* list = listOf(sScene);
    if (list && list->count() > 0)
        list->setStyleSheet(listStyle(isDown ? kComboUpPicture : kComboDownPicture));
}

void KcSetVideoWgt::slotOnVideoDeviceChanged()
{
    // Refilling drops the selections, so the stored ones are applied again right after it. No
    // switch command is sent from here.
    initCameraList();
    loadVideoConfig();
}

void KcSetVideoWgt::setButtonLook(QPushButton* button, bool isDefault)
{
    button->setText(isDefault ? QObject::tr("ID_DEFAULT_VIDEO") : QObject::tr("ID_SET_DEFAULT_VIDEO"));
    button->setStyleSheet(isDefault ? m_currentDefaultStyle : m_setDefaultStyle);
}

// Gives one button the "current default" look and the others the "set as default" look. An empty
// scene counts as the teacher. The booth has no button, so all three then show "set as default",
// and an unknown scene changes nothing.
void KcSetVideoWgt::setDefaultButton(const QString& scene)
{
    const bool teacher = scene.isEmpty() || scene == QLatin1String(ID_VIDEO_SCENARIO_TEACHER);
    const bool student = scene == QLatin1String(ID_VIDEO_SCENARIO_STUDENT);
    const bool record = scene == QLatin1String(ID_VIDEO_SCENARIO_RECORDEDBROADCAST);
    if (!teacher && !student && !record && scene != QLatin1String(ID_VIDEO_SCENARIO_BOOTH))
        return;
    setButtonLook(m_teacherDefault, teacher);
    setButtonLook(m_studentDefault, student);
    setButtonLook(m_recordDefault, record);
}

void KcSetVideoWgt::probeAddress(const QString& scene, const QString& address)
{
    // 0 means the address was accepted. Without a camera device the result is -1, so the warning
    // appears as well.
    const int result = m_camera ? m_camera->testRtspUrl(address) : -1;
    if (result != 0)
        showRtspWarning(scene);
}

void KcSetVideoWgt::showRtspWarning(const QString& scene)
{
    QPushButton* button = rtspButtonOf(scene);
    // The geometry is relative to the button's parent, which is this page, so the page's own
    // mapToGlobal() gives the right screen position.
    const QPoint corner = mapToGlobal(button->geometry().topRight());
    // The toast has no parent, so deleting the page does not delete it.
    auto* toast = new KcToastWidget(nullptr);
    toast->showDialog(QObject::tr("ID_INPUT_STREAM_ADDRESS_RIGHT"), corner.x(), corner.y());
}

// Source changes leave the page through here. An IP camera picked for the teacher, for example,
// sends the teacher's scene, isDefault false, type 1 and the address text.
void KcSetVideoWgt::sendSwitch(const QString& scene, bool isDefault, int type, const QString& sourceInfo)
{
    if (!m_videoSettings)
        return;
    m_videoSettings->switchVideoSource(QJsonObject {{kVideoSource, scene},
                                                    {kIsDefault, isDefault},
                                                    {kVideoSourceType, type},
                                                    {kSourceInfo, sourceInfo}});
}

// Gives null for the recorded broadcast and for unknown scenes, so a caller must check the result
// or the scene first.
KcComboBox* KcSetVideoWgt::listOf(const QString& scene) const
{
    if (scene == QLatin1String(ID_VIDEO_SCENARIO_TEACHER))
        return m_teacherList;
    if (scene == QLatin1String(ID_VIDEO_SCENARIO_STUDENT))
        return m_studentList;
    if (scene == QLatin1String(ID_VIDEO_SCENARIO_BOOTH))
        return m_boothList;
    return nullptr;
}

// Any scene other than teacher and student gets the recorded broadcast's field, so callers must
// rule out the booth beforehand.
QLineEdit* KcSetVideoWgt::addressOf(const QString& scene) const
{
    if (scene == QLatin1String(ID_VIDEO_SCENARIO_TEACHER))
        return m_teacherAddress;
    if (scene == QLatin1String(ID_VIDEO_SCENARIO_STUDENT))
        return m_studentAddress;
    return m_recordAddress;
}

// Falls back to the recorded broadcast in the same way; showRtspWarning() relies on this to place
// the toast beside the right row.
QPushButton* KcSetVideoWgt::rtspButtonOf(const QString& scene) const
{
    if (scene == QLatin1String(ID_VIDEO_SCENARIO_TEACHER))
        return m_teacherRtsp;
    if (scene == QLatin1String(ID_VIDEO_SCENARIO_STUDENT))
        return m_studentRtsp;
    return m_recordRtsp;
}
