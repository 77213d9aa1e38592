/*
 * Builds the speaker bar and the listener bar as children of a given window and later rewrites
 * their texts and icons in place. build() has to run first, because it creates the widgets and
 * sets the scale that makeLabel() reads; until then the update methods find null pointers and do
 * nothing. Icons are changed by replacing a button's whole style sheet with a border image, the
 * quality one chosen by qualityIcon().
 */
#include "kclistenerinfobars.h"

#include "ikcuser.h"
#include "kclistenerteachconstants.h"
#include "kcwidgetscale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

QString borderImage(const QString& picture)
{
    return QStringLiteral("border-image: url(%0);").arg(picture);
}

// The selector matches only a button named AudioBtn, the object name build() gives it; with
// another name the picture would not appear.
QString audioStyle(const char* picture)
{
    return QStringLiteral("QPushButton#AudioBtn{ border-image: url(%0);}").arg(QLatin1String(picture));
}
} // namespace

QLabel* KcListenerInfoBars::makeLabel(QWidget* parent, const QString& text) const
{
    auto* label = new QLabel(text, parent);
    label->setFixedHeight(px(20, m_scale));
    label->setStyleSheet(QStringLiteral("border:none;font-family: Microsoft YaHei;font-size: %1px;color: "
                                        "#FFFFFF;line-height: %1px;")
                                 .arg(styleNumber(14 * m_scale)));
    label->adjustSize();
    return label;
}

void KcListenerInfoBars::build(QWidget* window, double scale)
{
    // Stored before the first makeLabel() call, which takes its height and font size from it.
    m_scale = scale;
    const QString radius = styleNumber(2 * scale);

    m_speakerInfo = new QWidget(window);
    m_speakerInfo->setObjectName(QStringLiteral("speakerInfoWidget"));
    m_speakerInfo->setAttribute(Qt::WA_StyledBackground);
    m_speakerInfo->setFixedHeight(px(28, scale));
    // Selecting by object name keeps the background and the rounded corners on the bar and off its
    // child labels.
    m_speakerInfo->setStyleSheet(
            QStringLiteral("QWidget#speakerInfoWidget{background-color:rgba(0,0,0,0.3);border-radius: %1px}").arg(radius));
    auto* speakerRow = new QHBoxLayout(m_speakerInfo);
    speakerRow->setContentsMargins(0, 0, 0, 0);
    speakerRow->setSpacing(0);
    // These three labels start empty and get their texts from fillSpeakerInfo(); the bar has a
    // fixed height only, so its width can follow them.
    m_schoolLabel = makeLabel(m_speakerInfo, QString());
    m_nameLabel = makeLabel(m_speakerInfo, QString());
    m_mobileLabel = makeLabel(m_speakerInfo, QString());
    speakerRow->addSpacing(px(12, scale));
    speakerRow->addWidget(makeLabel(m_speakerInfo, QObject::tr("ID_LOG_SPEAKER")));
    speakerRow->addSpacing(px(4, scale));
    speakerRow->addWidget(m_schoolLabel);
    speakerRow->addSpacing(px(11, scale));
    speakerRow->addWidget(m_nameLabel);
    speakerRow->addSpacing(px(11, scale));
    speakerRow->addWidget(m_mobileLabel);
    speakerRow->addSpacing(px(12, scale));

    m_listenerInfo = new QWidget(window);
    m_listenerInfo->setObjectName(QStringLiteral("listenerInfoWidget"));
    m_listenerInfo->setAttribute(Qt::WA_StyledBackground);
    // In design pixels the gaps and the two icons take 12 + 4 + 24 + 4 + 24 + 8 = 76 of the 110,
    // which leaves 34 for the caption.
    m_listenerInfo->setFixedSize(px(110, scale), px(28, scale));
    m_listenerInfo->setStyleSheet(
            QStringLiteral("QWidget#listenerInfoWidget{background-color:rgba(0,0,0,0.3);border-radius: %1px}").arg(radius));
    auto* listenerRow = new QHBoxLayout(m_listenerInfo);
    listenerRow->setContentsMargins(0, 0, 0, 0);
    listenerRow->setSpacing(0);
    m_signalButton = new QPushButton(m_listenerInfo);
    m_signalButton->setFixedSize(px(24, scale), px(24, scale));
    m_signalButton->setStyleSheet(borderImage(qualityIcon(0)));
    m_audioButton = new QPushButton(m_listenerInfo);
    m_audioButton->setObjectName(QLatin1String(KcListenerTeach::AudioButtonName));
    m_audioButton->setFixedSize(px(24, scale), px(24, scale));
    m_audioButton->setStyleSheet(audioStyle(KcListenerTeach::AudioClosedImage));
    listenerRow->addSpacing(px(12, scale));
    listenerRow->addWidget(makeLabel(m_listenerInfo, QObject::tr("ID_LOG_LOCALAUDIO")));
    listenerRow->addSpacing(px(4, scale));
    listenerRow->addWidget(m_signalButton);
    listenerRow->addSpacing(px(4, scale));
    listenerRow->addWidget(m_audioButton);
    listenerRow->addSpacing(px(8, scale));

    // The layout is installed on the window itself, and a widget takes only one, so build() needs
    // a window without a layout. The stretches push the speaker bar left, the listener bar right
    // and both to the top.
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, px(8, scale), 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(px(8, scale), 0, px(20, scale), 0);
    row->setSpacing(0);
    row->addWidget(m_speakerInfo);
    row->addStretch();
    row->addWidget(m_listenerInfo);
    column->addLayout(row);
    column->addStretch();
}

void KcListenerInfoBars::fillSpeakerInfo(IKcUser* speaker)
{
    if (!speaker || !m_schoolLabel)
        return;
    const QJsonObject info = speaker->getUserInfo();
    const QString school = info.value(QLatin1String("defaultSchoolName")).toString();
    const QString room = info.value(QLatin1String("defaultClassRoomName")).toString();
    // School A with room 3 gives "A - 3", without a room just "A". The names go through one arg()
    // call, so a percent sign in a name is not taken for a place to fill.
    const QString text = room.isEmpty() ? school : QStringLiteral("%1 %2 %3").arg(school, QStringLiteral("-"), room);
    m_schoolLabel->setText(text.isEmpty() ? QObject::tr("ID_SCHOOL_UNKNOWN") : text);
    m_nameLabel->setText(info.value(QLatin1String("realname")).toString());
    m_mobileLabel->setText(info.value(QLatin1String("mobile")).toString());
    for (QLabel* label : {m_schoolLabel, m_nameLabel, m_mobileLabel})
        label->adjustSize();
}

void KcListenerInfoBars::updateAudioButton(bool muted)
{
    if (m_audioButton)
        m_audioButton->setStyleSheet(
                audioStyle(muted ? KcListenerTeach::AudioClosedImage : KcListenerTeach::AudioOpenedImage));
}

// More bars mean a better line: a mean of 0 or 1 gives 4, 4 gives 2 and 6 gives 0, while a value
// such as 9 keeps the preset 3.
QString KcListenerInfoBars::qualityIcon(int mean)
{
    int bars = 3; // also for values the engine does not give
    switch (mean) {
    case 0:
    case 1:
        bars = 4;
        break;
    case 2:
    case 3:
        bars = 3;
        break;
    case 4:
        bars = 2;
        break;
    case 5:
        bars = 1;
        break;
    case 6:
        bars = 0;
        break;
    default:
        break;
    }
    return QString::fromLatin1(KcListenerTeach::SignalIconPattern).arg(bars);
}

void KcListenerInfoBars::showQuality(int mean)
{
    if (m_signalButton)
        m_signalButton->setStyleSheet(borderImage(qualityIcon(mean)));
}

void KcListenerInfoBars::setVisible(bool visible)
{
    if (m_speakerInfo)
        m_speakerInfo->setVisible(visible);
    if (m_listenerInfo)
        m_listenerInfo->setVisible(visible);
}
