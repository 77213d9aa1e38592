/*
 * Lays out a header of two rows and keeps its texts and its pin picture up to date. The
 * constructor builds all widgets through initWidget, so the setters can be used straight away. The
 * pin state lives in m_pinned, and drawPin is the one place that turns it into a picture; code
 * that changes the flag must call drawPin for the change to be seen. Clicks and outside requests
 * leave as signals, and the owner acts on them.
 */
#include "kcspeakcourseinfowidget.h"

#include "kcclassroomwidgetconstants.h"

#include <kcwidgetscale.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace KcClassroomWidgetConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

namespace {

// The label takes its full size before the picture is read, so an unreadable file leaves a blank
// space and a warning but does not shift the row.
QLabel* pictureLabel(const char* path, int width, int height, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(width, height);
    const QPixmap picture{QString::fromLatin1(path)};
    if (picture.isNull())
        qWarning("KcSpeakCourseInfoWidget: cannot read picture %s", path);
    else
        label->setPixmap(picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return label;
}

} // namespace

KcSpeakCourseInfoWidget::KcSpeakCourseInfoWidget(QWidget* parent)
    : QWidget(parent)
    , m_scale(KcWidgetScale::appScaleFactor())
{
    initWidget();
    // Kept for the owner's video switch guard; nothing starts it.
    m_switchTimer = new QTimer(this);
    m_switchTimer->setInterval(kSwitchVideoMs);
    connect(m_switchTimer, &QTimer::timeout, this, &KcSpeakCourseInfoWidget::switchVideoBtnEnable);
}

void KcSpeakCourseInfoWidget::initWidget()
{
    auto s = [this](int design) { return px(design, m_scale); };
    QLabel* logo = pictureLabel(kSpeakLogo, s(27), s(25), this);
    QLabel* title = pictureLabel(kSpeakTitle, s(100), s(15), this);
    m_fixButton = new QPushButton(this);
    m_fixButton->setObjectName(QStringLiteral("fixBtn"));
    m_fixButton->setFixedSize(s(24), s(24));
    // Gives the button its first picture; it needs m_fixButton, and m_pinned is still false here.
    drawPin();

    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(s(10));
    topRow->addWidget(logo);
    topRow->addWidget(title);
    topRow->addStretch();
    topRow->addWidget(m_fixButton);

    const QString labelStyle = QString::fromLatin1(kHeaderLabelStyle).arg(styleNumber(kHeaderFontSize * m_scale));
    // A width of 0 means that only the height is fixed and the label may grow with its text, as
    // the listener count needs. The other labels get a fixed design width, so a changing course
    // number does not move its neighbours.
    auto makeLabel = [&](const QString& text, int width) {
        auto* label = new QLabel(text, this);
        label->setStyleSheet(labelStyle);
        if (width > 0)
            label->setFixedSize(s(width), s(18));
        else
            label->setFixedHeight(s(18));
        return label;
    };
    QLabel* courseTitle = makeLabel(tr("ID_COURSE_ID"), 50);
    m_courseNumberLabel = makeLabel(QString(), 140);
    QLabel* listenerTitle = makeLabel(tr("ID_LISTENER"), 45);
    m_listenerCountLabel = makeLabel(QString(), 0);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(0);
    bottomRow->addWidget(courseTitle);
    bottomRow->addWidget(m_courseNumberLabel);
    // Pushes the listener title and count to the right end of the row.
    bottomRow->addStretch();
    bottomRow->addWidget(listenerTitle);
    bottomRow->addWidget(m_listenerCountLabel);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(s(14), s(10), s(14), 0);
    column->setSpacing(0);
    column->addLayout(topRow);
    // Takes up the height left between the rows, keeping one at the top and the other at the
    // bottom.
    column->addStretch();
    column->addLayout(bottomRow);

    connect(m_fixButton, &QPushButton::clicked, this, &KcSpeakCourseInfoWidget::slotFixClicked);
}

void KcSpeakCourseInfoWidget::setClassData(QJsonObject record)
{
    // A missing value, or one that is not a JSON string, gives an empty text and so clears the
    // label.
    m_courseNumberLabel->setText(record.value(QLatin1String(kCourseNumberKey)).toString());
    // Also catches up with onClassOver, which resets the flag without touching the picture.
    drawPin();
}

void KcSpeakCourseInfoWidget::setListenerCount(const QString& count)
{
    m_listenerCountLabel->setText(count);
    // The height is fixed, so this fits the width to the new text.
    m_listenerCountLabel->adjustSize();
}

void KcSpeakCourseInfoWidget::onClassOver()
{
    // No signalWindowFixed is sent here, so the owner has to release its own window when the class
    // ends.
    m_pinned = false;
    m_switching = false;
}

void KcSpeakCourseInfoWidget::setNetStatus(bool)
{
}

void KcSpeakCourseInfoWidget::slotSwitchVideo(QString)
{
    m_switching = false;
}

void KcSpeakCourseInfoWidget::slotFixClicked()
{
    // The flag is flipped and drawn before the signal goes out, so receivers find the header
    // already in the state they are told about.
    m_pinned = !m_pinned;
    drawPin();
    emit signalWindowFixed(m_pinned);
}

void KcSpeakCourseInfoWidget::slotNetCanvasClicked()
{
    // Relays the request, so that a control outside this header can trigger the same signal.
    emit signalOpenNetCanvas();
}

void KcSpeakCourseInfoWidget::switchVideoBtnEnable()
{
}

void KcSpeakCourseInfoWidget::drawPin()
{
    m_fixButton->setStyleSheet(
        QString::fromLatin1(kFixButtonStyle).arg(QLatin1String(m_pinned ? kSpeakFix : kSpeakUnfix)));
}
