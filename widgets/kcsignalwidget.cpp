/*
 * Shows the average upload and download rates of a lesson in a small panel that paints its own
 * rounded background and shadow. The constructor builds the rows once and keeps pointers to the
 * value labels; each report passed to slotSignalInfo then rewrites the two rate labels from the
 * byte counters and the duration. The close button only hides the panel, so the same object can be
 * shown again and go on taking reports.
 */
#include "kcsignalwidget.h"

#include "kcsignalconstants.h"
#include "kcwidgetscale.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace KcSignalConstants;
using KcWidgetScale::px;

namespace {

const char kCloseStyle[] = "QPushButton{border:none;border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_NORMAL.png);}"
                           "QPushButton:hover{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_HOVER.png);}"
                           "QPushButton:pressed{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_PRESS.png);}";

// Byte counters of a long lesson pass 2^32; JSON numbers are doubles, exact far beyond that.
qint64 counter(const QJsonObject& info, const char* key)
{
    // A missing key or a value that is not a number reads as 0.
    return qint64(info.value(QLatin1String(key)).toDouble());
}

// The average rate in kb/s of bytes over a duration in seconds (0 at the start of a lesson).
qint64 rateKbps(qint64 bytes, qint64 duration)
{
    // Bits divided by 1000 times the seconds: 1,000,000 bytes in 80 s give 8,000,000 / 80,000 =
    // 100. The division drops the fraction. A duration of 0 is counted as one second, which avoids
    // dividing by zero.
    return duration == 0 ? bytes * 8 / 1000 : bytes * 8 / (duration * 1000);
}

QString rateText(qint64 kbps)
{
    return QString::fromLatin1(kRateFormat).arg(kbps);
}

} // namespace

KcSignalWidget::KcSignalWidget(QWidget* parent, double scale, bool popup)
    : QDialog(parent)
    , m_scale(scale)
    , m_shadowWidth(px(kShadowWidth, scale))
    , m_radius(px(kShadowWidth, scale))
{
    if (popup) {
        // Qt::Tool makes the popup a window of its own, and the modality blocks the application's
        // other windows while it is shown.
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        setWindowModality(Qt::ApplicationModal);
    } else {
        // Qt::Widget replaces the window type a QDialog normally has, so with a parent the panel
        // is embedded in it as a child.
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Widget);
    }
    // Applies to close(), which deletes the object; hide() leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    // Leaves the area outside the painted panel see-through, so the soft shadow and round corners
    // blend with what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* frame = new QFrame(this);
    frame->setFixedSize(px(kFrameWidth, scale), px(kFrameHeight, scale));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setAlignment(Qt::AlignLeft);
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(px(16, scale), px(14, scale), px(28, scale), px(4, scale));
    QLabel* title = makeLabel(frame, QObject::tr("ID_SIGNAL_STATUS"));
    title->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    auto* closeButton = new QPushButton(frame);
    closeButton->setObjectName(QStringLiteral("closeBtn"));
    closeButton->setFixedSize(px(kCloseSize, scale), px(kCloseSize, scale));
    closeButton->setStyleSheet(QLatin1String(kCloseStyle));
    connect(closeButton, &QPushButton::clicked, this, &KcSignalWidget::onCloseClick);
    titleRow->addWidget(title);
    titleRow->addStretch();
    titleRow->addWidget(closeButton);
    column->addLayout(titleRow);

    auto* separator = new QFrame(frame);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QString::fromLatin1(kSeparatorStyle).arg(px(8, scale)).arg(px(25, scale)));
    column->addWidget(separator);
    column->addSpacing(px(40, scale));

    // Voice and video quality rows: built, never shown.
    const auto hiddenRow = [&](const char* id, const char* initial, QLabel*& value) {
        // The value parameter is a reference to a member pointer, so each call also stores the new
        // label in that member. The explicit hide() keeps both labels hidden when the panel itself
        // is shown.
        auto* row = new QHBoxLayout;
        row->setContentsMargins(px(100, scale), 0, 0, 0);
        row->setSpacing(0);
        QLabel* name = makeLabel(frame, QObject::tr(id));
        name->setFixedWidth(px(70, scale));
        value = makeLabel(frame, QLatin1String(initial));
        name->hide();
        value->hide();
        row->addWidget(name);
        row->addSpacing(px(6, scale));
        row->addWidget(value);
        column->addLayout(row);
    };
    hiddenRow("ID_VOICE_QUALITY", "lianghao", m_voiceValue);
    hiddenRow("ID_VIDEO_QUALITY1", "shipinxinhao", m_videoValue);

    auto* uploadRow = new QHBoxLayout;
    uploadRow->setContentsMargins(px(60, scale), 0, 0, 0);
    uploadRow->setSpacing(0);
    QLabel* rate = makeLabel(frame, QObject::tr("ID_RATE"));
    rate->setFixedWidth(px(42, scale));
    QLabel* upload = makeLabel(frame, QObject::tr("ID_UPLOAD_RATE"));
    upload->setFixedWidth(px(60, scale));
    m_uploadValue = makeLabel(frame, rateText(0));
    uploadRow->addWidget(rate);
    uploadRow->addWidget(upload);
    uploadRow->addWidget(m_uploadValue);
    uploadRow->addStretch();
    column->addLayout(uploadRow);

    auto* downloadRow = new QHBoxLayout;
    // The indent equals the upload row's 60 margin plus its 42-wide rate caption, so the download
    // caption lines up under the upload caption.
    downloadRow->setContentsMargins(px(102, scale), 0, 0, 0);
    downloadRow->setSpacing(0);
    QLabel* download = makeLabel(frame, QObject::tr("ID_DOWNLOAD_RATE"));
    download->setFixedWidth(px(60, scale));
    m_downloadValue = makeLabel(frame, rateText(0));
    downloadRow->addWidget(download);
    downloadRow->addWidget(m_downloadValue);
    downloadRow->addStretch();
    column->addLayout(downloadRow);
    column->addStretch();
}

void KcSignalWidget::onCloseClick()
{
    // Calling close() here would delete the panel because of WA_DeleteOnClose, and pointers to it
    // held elsewhere would dangle.
    hide();
}

void KcSignalWidget::slotSignalInfo(const QJsonObject& info)
{
    // Reports that arrive while the panel is hidden are dropped. After it is shown again, the old
    // figures stay until the next report.
    if (!isVisible())
        return;
    const qint64 duration = counter(info, kDuration);
    m_uploadValue->setText(rateText(rateKbps(counter(info, kTxBytes), duration)));
    m_downloadValue->setText(rateText(rateKbps(counter(info, kRxBytes), duration)));
}

QLabel* KcSignalWidget::makeLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // The style sheet selects by this object name; without it the font size and colour would not
    // apply.
    label->setObjectName(QLatin1String(kLabelName));
    label->setFixedHeight(px(kRowHeight, m_scale));
    label->setStyleSheet(QString::fromLatin1(kLabelStyle).arg(KcWidgetScale::styleNumber(kFontSize * m_scale)));
    return label;
}

void KcSignalWidget::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    // In a frameless window this point is also the distance from the window's corner to the
    // cursor, so mouseMoveEvent can subtract it from the global position.
    m_pressX = event->pos().x();
    m_pressY = event->pos().y();
    QDialog::mousePressEvent(event);
}

void KcSignalWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void KcSignalWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPos() - QPoint(m_pressX, m_pressY));
    QDialog::mouseMoveEvent(event);
}

void KcSignalWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(rect().adjusted(m_shadowWidth, m_shadowWidth, -m_shadowWidth, -m_shadowWidth), m_radius, m_radius);
    painter.fillPath(panel, Qt::white);
    // Rings run from the panel's edge outwards, each fainter than the last. With a width of 8, i =
    // 0 is inset 8 at alpha 40, i = 3 is inset 5 at alpha 10, and from i = 4 on alpha is 0. The
    // max() matters from i = 5, where the formula turns negative and QColor would be invalid.
    for (int i = 0; i < m_shadowWidth; ++i) {
        const int inset = m_shadowWidth - i;
        QPainterPath ring;
        ring.addRoundedRect(rect().adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
        painter.setPen(QColor(0, 0, 0, std::max(0, kShadowAlphaStart - kShadowAlphaStep * i)));
        painter.drawPath(ring);
    }
}
