#include "kcclassroomhomewgt.h"

#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "kcactionids.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr char KeyKickoff[] = "kickoff";
constexpr char KeyClassOver[] = "isSpeakerClassOver";
constexpr char KeyCourseId[] = "sc_id";
// A course record pasted by hand stays well below this.
constexpr int MaxRecordLength = 64 * 1024;
} // namespace

KcClassRoomHomeWgt::KcClassRoomHomeWgt(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KcClassRoomHomeWgt"));
    setWindowTitle(QObject::tr("ID_WINDOW_TITLE"));
}

KcClassRoomHomeWgt::~KcClassRoomHomeWgt() = default;

void KcClassRoomHomeWgt::initWidget()
{
    if (m_noticeLabel)
        return;
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QObject::tr("ID_WINDOW_TITLE"), this);
    title->setObjectName(QStringLiteral("homeTitle"));
    layout->addWidget(title);

    m_networkLabel = new QLabel(QObject::tr("ID_NETWORK_NORMAL"), this);
    m_networkLabel->setObjectName(QStringLiteral("homeNetwork"));
    layout->addWidget(m_networkLabel);

    m_noticeLabel = new QLabel(this);
    m_noticeLabel->setObjectName(QStringLiteral("homeNotice"));
    m_noticeLabel->setWordWrap(true);
    layout->addWidget(m_noticeLabel);

    auto* entry = new QHBoxLayout;
    m_recordEdit = new QLineEdit(this);
    m_recordEdit->setObjectName(QStringLiteral("homeCourseRecord"));
    m_recordEdit->setMaxLength(MaxRecordLength);
    m_recordEdit->setPlaceholderText(QObject::tr("ID_COURSE_RECORD"));
    entry->addWidget(m_recordEdit, 1);
    m_enterButton = new QPushButton(QObject::tr("ID_ENTER_CLASSROOM"), this);
    m_enterButton->setObjectName(QStringLiteral("homeEnter"));
    entry->addWidget(m_enterButton);
    layout->addLayout(entry);
    layout->addStretch(1);

    connect(m_enterButton, &QPushButton::clicked, this, &KcClassRoomHomeWgt::slotEnterClicked);
    connect(m_recordEdit, &QLineEdit::returnPressed, this, &KcClassRoomHomeWgt::slotEnterClicked);
    resize(800, 480);
}

void KcClassRoomHomeWgt::setHomeProperty(const QJsonObject& property)
{
    m_homeProperty = property;
}

void KcClassRoomHomeWgt::showHome()
{
    updateNotice();
    show();
    raise();
    activateWindow();
    qDebug().noquote() << "home scenario: window shown";
}

void KcClassRoomHomeWgt::hideHome()
{
    hide();
}

void KcClassRoomHomeWgt::setNetworkState(bool online)
{
    if (m_networkLabel)
        m_networkLabel->setText(online ? QObject::tr("ID_NETWORK_NORMAL") : QObject::tr("ID_NETWORK_ABNORMAL"));
}

void KcClassRoomHomeWgt::slotLoginStateChanged(LoginState state)
{
    m_signedInElsewhere = state == LoginStateSignedInElsewhere;
    updateNotice();
}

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

void KcClassRoomHomeWgt::slotEnterClicked()
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_recordEdit->text().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning().noquote() << "home: the course record is not a JSON object:" << error.errorString();
        m_noticeLabel->setText(QObject::tr("ID_COURSE_RECORD_INVALID"));
        return;
    }
    if (enterCourse(document.object()))
        m_recordEdit->clear();
}

void KcClassRoomHomeWgt::updateNotice()
{
    if (!m_noticeLabel)
        return;
    QStringList lines;
    if (m_signedInElsewhere)
        lines << QObject::tr("ID_LOGIN_ELSEWHERE");
    if (m_homeProperty.value(QLatin1String(KeyKickoff)).toBool())
        lines << QObject::tr("ID_KICKOFF_NOTICE");
    if (m_homeProperty.value(QLatin1String(KeyClassOver)).toBool())
        lines << QStringLiteral("%1 %2").arg(QObject::tr("ID_CLASS_OVER_NOTICE"),
                                              m_homeProperty.value(QLatin1String(KeyCourseId)).toString());
    m_noticeLabel->setText(lines.join(QLatin1Char('\n')));
}

QString KcClassRoomHomeWgt::noticeText() const
{
    return m_noticeLabel ? m_noticeLabel->text() : QString();
}

QString KcClassRoomHomeWgt::networkText() const
{
    return m_networkLabel ? m_networkLabel->text() : QString();
}
