/*
 * Enrols a device in two steps, on two pages of which one is shown at a time. Leaving the school
 * code field looks the school up; a found school and a class name enable the Next button, which
 * sends the registration. Both requests go through sendRequest(), and sltRequestReturn() hands
 * each reply to its handler by its mark. A successful registration is saved through
 * KcDeviceInfoFile and summed up on the finish page, whose button emits the device id and hides
 * the window. initWidget() must run before the window is used, since the handlers work directly on
 * the controls it builds.
 */
#include "kcloginwidget.h"

#include "ikcnetworkmanager.h"
#include "kcdeviceinfofile.h"
#include "kcwidgetscale.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const char kEditStyle[] = "QLineEdit{border:1px solid #D9D9D9;font-family:Microsoft YaHei;font-size: %2px;color:#666666;"
                          "padding-left:%1px;background:#ffffff;border-radius:%1px;}QLineEdit:hover{border:1px solid #1890FF;}";
// The transparent background matters on the finish page: the panel's own sheet has no selector and
// so also reaches its child labels, which would paint the tint a second time.
const char kCaptionStyle[] = "QLabel{background:transparent;font-family:Microsoft YaHei;font-size: %1px;color: #666666;"
                             "text-align: left;border:none;}";
const char kActiveButtonStyle[] = "QPushButton{background-color:#2784FF;border-radius:%1px;border: 0px ;font-family:Microsoft YaHei;"
                                  "font-size: %2px;color:#ffffff;text-align: center;}QPushButton:hover{background-color:#2F9BFF;}"
                                  "QPushButton:pressed{background-color: #2089E9;}";
const char kInactiveButtonStyle[] = "QPushButton{background-color:#BEE0FF;border-radius:%1px;border: 0px ;font-family:Microsoft YaHei;"
                                    "font-size: %2px;color:#ffffff;text-align: center;}";
const char kStepLabelStyle[] = "QLabel{font-family:Microsoft YaHei;font-size: %1px;color: %2;text-align: left;border:none;}";
const char kBlueTextStyle[] = "background:transparent;border: 0px ;font-family:Microsoft YaHei;font-size: %1px;color:#1890FF;text-align: left;";
const char kRedTextStyle[] = "background:transparent;border: 0px ;font-family:Microsoft YaHei;font-size: %1px;color:#FF4141;text-align: left;";
const char kIconStyle[] = "border:none;border-image: url(%0);";

// These are names of application properties, not the API names themselves; appProperty() looks up
// the value for each request and each reply.
const char kSchoolApi[] = "API_SchoolID";
const char kRegisterApi[] = "API_DeviceRegedit";
const char kDefaultStudents[] = "30";

QString appProperty(const char* name)
{
    // A property that is not set gives an empty string, as does a missing application object.
    return qApp ? QCoreApplication::instance()->property(name).toString() : QString();
}

} // namespace

KcLoginWidget::KcLoginWidget(QWidget* parent, double scale)
    : QWidget(nullptr)
    , m_scale(scale)
{
    // The window is always created top-level and the given parent is ignored, so no parent deletes
    // it; its owner has to.
    Q_UNUSED(parent)
    setFixedSize(KcWidgetScale::px(500, m_scale), KcWidgetScale::px(510, m_scale));
    // A click on an empty part of the window takes the focus from the school code field, and that
    // focus loss starts the lookup in eventFilter().
    setFocusPolicy(Qt::ClickFocus);
}

void KcLoginWidget::setIKcNetWorkManager(IKcNetWorkManager* manager)
{
    // A null manager is ignored and leaves an earlier one in place.
    if (!manager)
        return;
    m_networkManager = manager;
    m_requester = manager->getHttpRequester();
}

void KcLoginWidget::initWidget()
{
    using KcWidgetScale::px;
    using KcWidgetScale::styleNumber;
    const double s = m_scale;
    // The two-argument arg() fills both markers in one pass, by number and not by position: at
    // scale 1, %1 gets 2 for padding and radius and %2 gets 16 for the font. The styles must be
    // ready before the pages are built, because makeEdit(), setNextEnabled() and makeValueRow()
    // read them.
    m_editStyle = QString::fromLatin1(kEditStyle).arg(styleNumber(2 * s), styleNumber(16 * s));
    m_captionStyle = QString::fromLatin1(kCaptionStyle).arg(styleNumber(16 * s));
    // Each chained arg() fills the lowest marker still left, so the radius must come first and the
    // font size second.
    m_activeButtonStyle = QString::fromLatin1(kActiveButtonStyle).arg(px(2, s)).arg(px(16, s));
    m_inactiveButtonStyle = QString::fromLatin1(kInactiveButtonStyle).arg(px(2, s)).arg(px(16, s));

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_content = new QWidget(this);
    m_content->setAttribute(Qt::WA_StyledBackground);
    m_content->setStyleSheet(QStringLiteral("background:#ffffff;"));
    outer->addWidget(m_content);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_registerPage = buildRegisterPage(m_content);
    m_finishPage = buildFinishPage(m_content);
    row->addWidget(m_registerPage);
    row->addWidget(m_finishPage);
    // Both pages share one row and each is as wide as the window, so one of them has to be hidden.
    // isFinishPageVisible() relies on this flag too.
    m_finishPage->hide();
}

// Each page gets its own copy of the row, and finishPage picks the icons and colours for the step
// reached. At scale 1 the fixed parts add up to 304 (32+8+64+14+100+14+32+8+32), which fits the
// 314 left between the page margins; the two stretches centre it.
QWidget* KcLoginWidget::buildStepRow(QWidget* parent, bool finishPage)
{
    using KcWidgetScale::px;
    const double s = m_scale;
    const QString blue = QStringLiteral("#189DFF");
    const QString grey = QStringLiteral("#666666");
    const QString lightGrey = QStringLiteral("#999999");
    const QString fontSize = KcWidgetScale::styleNumber(16 * s);

    auto* stepRow = new QWidget(parent);
    auto* row = new QHBoxLayout(stepRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* step1 = new QLabel(stepRow);
    step1->setObjectName(QStringLiteral("Step1"));
    step1->setFixedSize(px(32, s), px(32, s));
    step1->setStyleSheet(QString::fromLatin1(kIconStyle).arg(finishPage
            ? QStringLiteral("imageDir:/login/ID_DEVICEREGEDIT_SUCESS.png")
            : QStringLiteral("imageDir:/login/ID_DEVICEREGEDIT_STEPONE_SELECT.png")));
    auto* stepOne = new QLabel(QObject::tr("ID_WRITE_MESSAGE"), stepRow);
    stepOne->setObjectName(QStringLiteral("stepOne"));
    stepOne->setFixedSize(px(64, s), px(22, s));
    stepOne->setStyleSheet(QString::fromLatin1(kStepLabelStyle).arg(fontSize, finishPage ? grey : blue));
    auto* line = new QLabel(stepRow);
    line->setFixedSize(px(100, s), px(finishPage ? 2 : 1, s));
    line->setStyleSheet(QStringLiteral("background-color: rgba(24,144,255,0.4);border:1px;"));
    auto* step2 = new QLabel(stepRow);
    step2->setObjectName(QStringLiteral("Step2"));
    step2->setFixedSize(px(32, s), px(32, s));
    step2->setStyleSheet(QString::fromLatin1(kIconStyle).arg(finishPage
            ? QStringLiteral("imageDir:/login/ID_DEVICEREGEDIT_STEPTWO_SELECT.png")
            : QStringLiteral("imageDir:/login/ID_DEVICETREGEDIT_STEPTWO_NOSELECT.png")));
    auto* stepTwo = new QLabel(QObject::tr("ID_COMPLETE"), stepRow);
    stepTwo->setObjectName(QStringLiteral("stepTwo"));
    stepTwo->setFixedSize(px(32, s), px(22, s));
    stepTwo->setStyleSheet(QString::fromLatin1(kStepLabelStyle).arg(fontSize, finishPage ? blue : lightGrey));

    row->addStretch();
    row->addWidget(step1);
    row->addSpacing(px(8, s));
    row->addWidget(stepOne);
    row->addSpacing(px(14, s));
    row->addWidget(line, 0, Qt::AlignVCenter);
    row->addSpacing(px(14, s));
    row->addWidget(step2);
    row->addSpacing(px(8, s));
    row->addWidget(stepTwo);
    row->addStretch();
    return stepRow;
}

QLineEdit* KcLoginWidget::makeEdit(QWidget* parent, const char* placeholderId, bool digitsOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setFixedSize(KcWidgetScale::px(314, m_scale), KcWidgetScale::px(40, m_scale));
    // The id is translated at run time; without a matching translation the id itself is shown.
    edit->setPlaceholderText(QObject::tr(placeholderId));
    edit->setStyleSheet(m_editStyle);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), edit));
    return edit;
}

QWidget* KcLoginWidget::buildRegisterPage(QWidget* parent)
{
    using KcWidgetScale::px;
    const double s = m_scale;
    auto* page = new QWidget(parent);
    page->setFixedSize(px(500, s), px(510, s));
    auto* column = new QVBoxLayout(page);
    // The margins leave 500 - 92 - 94 = 314 at scale 1, the fixed width of the fields and the
    // button.
    column->setContentsMargins(px(92, s), 0, px(94, s), 0);
    column->setSpacing(0);

    m_schoolCodeEdit = makeEdit(page, "ID_DEVICE_SCHOOLID", true);
    m_schoolCodeEdit->setObjectName(QStringLiteral("kcdeviceschoolname"));
    m_schoolCodeEdit->setProperty("ID", QStringLiteral("ID_SCHOOL_NUMBER"));
    // Sends the field's events through eventFilter(), which waits for the loss of focus.
    m_schoolCodeEdit->installEventFilter(this);

    m_schoolNameLabel = new QLabel(page);
    // Only the width is fixed, so a long school name or error text can wrap and grow downwards.
    m_schoolNameLabel->setFixedWidth(px(314, s));
    m_schoolNameLabel->setWordWrap(true);
    m_schoolNameLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_schoolNameLabel->setStyleSheet(QString::fromLatin1(kBlueTextStyle).arg(KcWidgetScale::styleNumber(14 * s)));

    m_classNameEdit = makeEdit(page, "ID_DEVICE_CLASSPART", false);
    m_classNameEdit->setObjectName(QStringLiteral("kcdeviceclassname"));
    m_studentEdit = makeEdit(page, "ID_DEVICE_STUDENTCOUNT", true);
    m_studentEdit->setObjectName(QStringLiteral("kcdevicestudent"));

    m_errorLabel = new QLabel(page);
    m_errorLabel->setFixedSize(px(314, s), px(22, s));
    m_errorLabel->setStyleSheet(QString::fromLatin1(kRedTextStyle).arg(KcWidgetScale::styleNumber(14 * s)));

    m_nextButton = new QPushButton(QObject::tr("ID_DEVICE_NEXT"), page);
    m_nextButton->setProperty("ID", QStringLiteral("ID_BUTTON_NEXT"));
    m_nextButton->setFixedSize(px(314, s), px(40, s));
    // Next starts disabled. This also gives the button its first style, so it must come after the
    // button is created.
    setNextEnabled(false);

    column->addSpacing(px(42, s));
    column->addSpacing(px(51, s));
    column->addWidget(buildStepRow(page, false));
    column->addSpacing(px(24, s));
    column->addWidget(m_schoolCodeEdit);
    column->addSpacing(px(2, s));
    column->addWidget(m_schoolNameLabel);
    column->addSpacing(px(2, s));
    column->addWidget(m_classNameEdit);
    column->addSpacing(px(24, s));
    column->addWidget(m_studentEdit);
    column->addSpacing(px(7, s));
    column->addWidget(m_errorLabel);
    // Takes up the height changes of the school name label, so the button keeps its place as long
    // as there is room.
    column->addStretch();
    column->addWidget(m_nextButton);
    column->addSpacing(px(90, s));

    // textChanged fires on each change of the text, not at the end of editing as the slot names
    // suggest.
    connect(m_schoolCodeEdit, &QLineEdit::textChanged, this, &KcLoginWidget::slotSchoolIDEditEndFinish);
    connect(m_classNameEdit, &QLineEdit::textChanged, this, &KcLoginWidget::slotClassTypeEditEndFinish);
    connect(m_nextButton, &QPushButton::clicked, this, &KcLoginWidget::slotBtnClicked);
    return page;
}

QLabel* KcLoginWidget::makeValueRow(QWidget* parent, QVBoxLayout* rows, const char* captionId, bool wraps)
{
    using KcWidgetScale::px;
    const double s = m_scale;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(px(20, s), 0, px(38, s), 0);
    row->setSpacing(px(4, s));
    auto* caption = new QLabel(QStringLiteral("%1: ").arg(QObject::tr(captionId)), parent);
    caption->setStyleSheet(m_captionStyle);
    auto* value = new QLabel(parent);
    value->setStyleSheet(m_captionStyle);
    // A wrapping row fixes only the widths, so its height follows the text; the other rows are
    // held to one line of 20.
    if (wraps) {
        caption->setFixedWidth(px(70, s));
        caption->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        value->setFixedWidth(px(192, s));
        value->setWordWrap(true);
    } else {
        caption->setFixedSize(px(70, s), px(20, s));
        value->setFixedSize(px(192, s), px(20, s));
    }
    row->addWidget(caption, 0, Qt::AlignTop);
    row->addWidget(value, 0, Qt::AlignTop);
    row->addStretch();
    // The row layout joins the panel's layout here. The returned label stays empty until
    // handleRegisterReply() fills it.
    rows->addLayout(row);
    return value;
}

QWidget* KcLoginWidget::buildFinishPage(QWidget* parent)
{
    using KcWidgetScale::px;
    const double s = m_scale;
    auto* page = new QWidget(parent);
    page->setFixedSize(px(500, s), px(510, s));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(92, s), 0, px(94, s), 0);
    column->setSpacing(0);

    auto* panel = new QWidget(page);
    panel->setFixedSize(px(314, s), px(200, s));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("background: rgba(24,144,255,0.10);border-radius: 2px;"));
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, px(20, s), 0, 0);
    rows->setSpacing(px(15, s));
    m_regionValue = makeValueRow(panel, rows, "ID_DEVICE_AREAPART", true);
    m_schoolValue = makeValueRow(panel, rows, "ID_DEVICE_SCHOOLPART", true);
    m_classValue = makeValueRow(panel, rows, "ID_DEVICE_CLASSPART", false);
    m_studentValue = makeValueRow(panel, rows, "ID_DEVICE_STUDENTCOUNT", false);
    rows->addStretch();

    auto* finish = new QPushButton(QObject::tr("ID_DEVICE_FINISH"), page);
    finish->setProperty("ID", QStringLiteral("ID_BUTTON_OK"));
    finish->setFixedSize(px(314, s), px(40, s));
    finish->setStyleSheet(m_activeButtonStyle);
    connect(finish, &QPushButton::clicked, this, &KcLoginWidget::slotBtnClicked);

    // The spacings above the step row and below the button equal those of the register page, so
    // neither jumps when the pages change.
    column->addSpacing(px(42, s));
    column->addSpacing(px(51, s));
    column->addWidget(buildStepRow(page, true));
    column->addSpacing(px(24, s));
    column->addWidget(panel);
    column->addStretch();
    column->addWidget(finish);
    column->addSpacing(px(90, s));
    return page;
}

void KcLoginWidget::showWidget()
{
    if (m_networkManager && m_networkManager->getNetWorkStateMonitor()) {
        // UniqueConnection keeps a second showWidget() from adding a second connection, which
        // would run the slot twice per signal. The signal and slot are matched by name at run
        // time, so renaming either breaks this without a compile error.
        connect(m_networkManager->getNetWorkStateMonitor()->getObject(), SIGNAL(sglNetWorkState(bool)), this,
                SLOT(slotInternetStatusChanged(bool)), Qt::UniqueConnection);
    }
    show();
}

void KcLoginWidget::hideWidget()
{
    if (m_networkManager && m_networkManager->getNetWorkStateMonitor()) {
        // Undoes the connection made in showWidget(). While hidden, the window no longer follows
        // the network state, and m_online keeps its last value.
        disconnect(m_networkManager->getNetWorkStateMonitor()->getObject(), SIGNAL(sglNetWorkState(bool)), this,
                   SLOT(slotInternetStatusChanged(bool)));
    }
    hide();
}

bool KcLoginWidget::isFinishPageVisible() const
{
    // isHidden() reads the page's own flag, so this can be true even while the whole window is not
    // on screen. Before initWidget() the result is false.
    return m_finishPage && !m_finishPage->isHidden();
}

void KcLoginWidget::setNextEnabled(bool enabled)
{
    m_nextButton->setEnabled(enabled);
    m_nextButton->setStyleSheet(enabled ? m_activeButtonStyle : m_inactiveButtonStyle);
}

void KcLoginWidget::updateNextButton()
{
    // Both conditions are needed: a class name alone does not do without a confirmed school. The
    // student count is left out because slotBtnClicked() fills in a default.
    setNextEnabled(!m_classNameEdit->text().isEmpty() && m_schoolFound);
}

bool KcLoginWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_schoolCodeEdit && event->type() == QEvent::FocusOut) {
        // Offline no lookup is sent. If the code was edited, m_schoolFound is already false and
        // Next goes off; if it was not touched, an earlier result still counts.
        if (m_online)
            checkSchoolByID();
        else
            updateNextButton();
    }
    // The event is passed on and not swallowed, so the edit still does its own focus handling.
    return QWidget::eventFilter(watched, event);
}

void KcLoginWidget::checkSchoolByID()
{
    if (!m_requester)
        return;
    const QString code = m_schoolCodeEdit->text();
    // An empty code needs no request: the previous result is dropped and the messages are cleared
    // at once.
    if (code.isEmpty()) {
        m_schoolFound = false;
        m_errorLabel->clear();
        m_schoolNameLabel->clear();
        setNextEnabled(false);
        return;
    }
    // The code goes out as text, so leading zeros survive: "007" is sent as "007".
    sendRequest(kSchoolApi, {{QStringLiteral("s_code"), code}});
}

void KcLoginWidget::sendRequest(const char* apiProperty, const QMap<QString, QString>& params)
{
    if (!m_requester)
        return;
    // Connects before sending, so that even an immediate reply is caught. The flag keeps it to one
    // connection, since a second would deliver each reply twice.
    if (!m_requesterConnected) {
        connect(m_requester->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), this,
                SLOT(sltRequestReturn(QString,QJsonObject,QString)));
        m_requesterConnected = true;
    }
    m_requester->sendRequestEx(params, appProperty(apiProperty), appProperty("HostAddress"), 0);
}

void KcLoginWidget::slotSchoolIDEditEndFinish(const QString& sData)
{
    m_schoolNameLabel->clear();
    m_errorLabel->clear();
    // A changed code makes the earlier result void; only a successful reply sets this again.
    m_schoolFound = false;
    if (sData.isEmpty())
        setNextEnabled(false);
}

void KcLoginWidget::slotClassTypeEditEndFinish(const QString& sData)
{
    Q_UNUSED(sData)
    m_errorLabel->clear();
    updateNextButton();
}

void KcLoginWidget::slotBtnClicked()
{
    // Both buttons share this slot and are told apart by their "ID" property. A direct call has no
    // sender, so the id is empty and nothing happens.
    const QString id = sender() ? sender()->property("ID").toString() : QString();
    if (id == QLatin1String("ID_BUTTON_NEXT")) {
        // An empty student count becomes 30 before the network check, so the default also shows in
        // the field when the request cannot be sent.
        if (m_studentEdit->text().isEmpty())
            m_studentEdit->setText(QString::fromLatin1(kDefaultStudents));
        if (!m_online) {
            m_errorLabel->setText(QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR"));
            return;
        }
        m_errorLabel->clear();
        // The school is sent as the id from the last lookup reply, not as the code the user typed.
        sendRequest(kRegisterApi, {{QStringLiteral("name"), m_classNameEdit->text()},
                                   {QStringLiteral("school_id"), m_schoolId},
                                   {QStringLiteral("number"), m_studentEdit->text()}});
    } else if (id == QLatin1String("ID_BUTTON_OK")) {
        // Directly connected receivers run before the window hides and before its network
        // connection is cut.
        emit signalRegeditSuccess(m_deviceId);
        hideWidget();
    }
}

void KcLoginWidget::slotInternetStatusChanged(bool bNormal)
{
    m_online = bNormal;
    // Removes only the network message; an error text from the server stays. The label is checked
    // because the state can change before initWidget() has built it.
    if (bNormal && m_errorLabel && m_errorLabel->text() == QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR"))
        m_errorLabel->clear();
}

void KcLoginWidget::sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    if (mark == appProperty(kSchoolApi))
        handleSchoolReply(jsonObj);
    else if (mark == appProperty(kRegisterApi))
        handleRegisterReply(jsonObj);
    // Any reply ends this page's wait: the requester is shared, and the page asks one thing at a time.
    if (m_requester && m_requesterConnected) {
        // The handlers must not send a request of their own: sendRequest() would find the flag
        // still set and skip connecting, and this disconnect would then lose the reply.
        disconnect(m_requester->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), this,
                   SLOT(sltRequestReturn(QString,QJsonObject,QString)));
        m_requesterConnected = false;
    }
}

void KcLoginWidget::handleSchoolReply(const QJsonObject& reply)
{
    // A missing or wrongly typed member reads as empty. The school_id must therefore arrive as a
    // JSON string: "12" is kept, while the number 12 gives an empty text.
    const QJsonObject data = reply.value("data").toObject();
    const double s = m_scale;
    m_schoolNameLabel->setStyleSheet(QString::fromLatin1(kBlueTextStyle).arg(KcWidgetScale::styleNumber(14 * s)));
    // This label also stores the name: handleRegisterReply() later copies its text to the finish
    // page.
    m_schoolNameLabel->setText(data.value("s_name").toString());
    m_schoolId = data.value("school_id").toString();
    m_province = data.value("province").toString();
    m_city = data.value("city").toString();
    m_county = data.value("county").toString();
    if (reply.value("success").toBool()) {
        m_errorLabel->clear();
        // Set even when no class name is there yet; typing one then enables Next through
        // updateNextButton().
        m_schoolFound = true;
        if (!m_classNameEdit->text().isEmpty())
            setNextEnabled(true);
    } else {
        // Replaces the blue style and the name set above, so the same label shows the reason for
        // the refusal in red.
        m_schoolNameLabel->setStyleSheet(QString::fromLatin1(kRedTextStyle).arg(KcWidgetScale::styleNumber(14 * s)));
        m_schoolNameLabel->setText(reply.value("message").toString());
        setNextEnabled(false);
        m_schoolFound = false;
    }
}

QString KcLoginWidget::elided(const QString& text, int designWidth) const
{
    // The region label's font stands for all four values, which share m_captionStyle. Text that
    // fits is returned unchanged; longer text ends in an ellipsis.
    return QFontMetrics(m_regionValue->font()).elidedText(text, Qt::ElideRight, KcWidgetScale::px(designWidth, m_scale));
}

void KcLoginWidget::handleRegisterReply(const QJsonObject& reply)
{
    // After a refusal the user stays on the register page with the input intact and can try again.
    if (!reply.value("success").toBool()) {
        m_finishPage->hide();
        m_registerPage->show();
        m_errorLabel->setText(reply.value("message").toString());
        return;
    }
    const QJsonObject data = reply.value("data").toObject();
    m_deviceId = data.value("e_code").toString();
    m_platformName = data.value("platform_name").toString();
    if (qApp)
        QCoreApplication::instance()->setProperty("uid", m_deviceId);
    // A failed save is only logged: the device id is already held in memory and in the "uid"
    // property, so this session goes on.
    if (!KcDeviceInfoFile::write(m_deviceId, m_platformName))
        qWarning() << "KcLoginWidget: the enrolment could not be saved; it is asked again at the next start";
    // The three-argument arg() fills in one pass, so a percent sign inside a name is not taken for
    // a marker. The limit of 390 is a little over twice the 192 cell width (384), because this
    // cell wraps; the other values are cut to one width.
    m_regionValue->setText(elided(QStringLiteral("%1%2%3").arg(m_province, m_city, m_county), 390));
    m_schoolValue->setText(elided(m_schoolNameLabel->text(), 192));
    m_classValue->setText(elided(m_classNameEdit->text(), 192));
    m_studentValue->setText(elided(m_studentEdit->text(), 192));
    m_registerPage->hide();
    m_finishPage->show();
    m_errorLabel->clear();
}
