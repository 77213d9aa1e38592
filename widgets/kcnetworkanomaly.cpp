/*
 * Shows a picture over one or two centred lines of text in a video tile, as either a network error
 * or a loading look. Both show methods build the child widgets through initWidget on first use,
 * then resize, restyle and refill the same labels, so the looks can alternate freely. Design sizes
 * go through scaled with the factor read once in the constructor.
 */
#include "kcnetworkanomaly.h"

#include "kcvideotileconstants.h"
#include "kcwidgetscale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QVBoxLayout>

using namespace KcVideoTileConstants;

namespace {

// The row has no parent when it is returned; the caller must hand it to addLayout, which takes
// ownership.
QHBoxLayout* centredRow(QLabel* label)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label, 0, Qt::AlignHCenter);
    return row;
}

} // namespace

KcNetWorkAnomaly::KcNetWorkAnomaly(QWidget* parent)
    : QWidget(parent)
    , m_scale(KcWidgetScale::appScaleFactor())
{
}

void KcNetWorkAnomaly::initWidget()
{
    // m_layout doubles as the built flag, so a repeated call creates no second set of labels.
    if (m_layout)
        return;
    m_styleTemplate = QString::fromLatin1(kAnomalyStyle);

    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setFixedSize(scaled(105), scaled(79));
    // Attached but not started: the loading look stands still.
    m_loadingMovie = new QMovie(QLatin1String(kLoadingMovie), QByteArray(), this);
    m_textLabel = new QLabel(this);
    m_textLabel->setFixedSize(scaled(182), scaled(17));
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_hintLabel = new QLabel(this);
    m_hintLabel->setFixedSize(scaled(192), scaled(45));
    m_hintLabel->setAlignment(Qt::AlignCenter);
    m_hintLabel->hide();

    QHBoxLayout* pictureRow = centredRow(m_pictureLabel);
    pictureRow->setSpacing(0);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setAlignment(Qt::AlignHCenter);
    m_layout->addLayout(pictureRow);
    // Hiding the hint removes its row but not the spacers on either side, so picture and text then
    // stand 10 + 10 = 20 design pixels apart.
    m_layout->addSpacing(scaled(10));
    m_layout->addLayout(centredRow(m_hintLabel));
    m_layout->addSpacing(scaled(10));
    m_layout->addLayout(centredRow(m_textLabel));
}

void KcNetWorkAnomaly::showNetWorkError(bool small)
{
    if (!m_layout)
        initWidget();
    const QSize pictureSize = small ? QSize(scaled(200), scaled(150)) : QSize(scaled(320), scaled(292));
    m_layout->setContentsMargins(0, scaled(small ? 20 : 60), 0, scaled(small ? 30 : 10));
    // This only detaches the movie; the widget still owns it and showUpdateNetWork attaches it
    // again.
    m_pictureLabel->setMovie(nullptr);
    m_pictureLabel->setFixedSize(pictureSize);
    const QPixmap picture(QString::fromLatin1(kNetworkErrorImage));
    if (picture.isNull())
        m_pictureLabel->clear(); // the Environment folder lacks it: text only
    else
        m_pictureLabel->setPixmap(picture.scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    if (small) {
        m_textLabel->setFixedSize(scaled(234), scaled(20));
        m_textLabel->setStyleSheet(labelStyle(15));
        // QObject::tr looks the id up in the QObject context, so translations must be filed there;
        // without one the id itself is shown.
        m_textLabel->setText(QObject::tr("ID_THUMBNAIL_NETWORKERROR"));
        m_hintLabel->hide();
    } else {
        m_hintLabel->setFixedSize(scaled(150), scaled(45));
        m_hintLabel->setStyleSheet(labelStyle(25));
        m_hintLabel->setText(QObject::tr("ID_SCENARIO_NETWORK_NOTCOOL"));
        m_hintLabel->show();
        m_textLabel->setFixedSize(scaled(140), scaled(28));
        m_textLabel->setStyleSheet(labelStyle(20));
        m_textLabel->setText(QObject::tr("ID_SCENARIO_NETWORK_CLICKED"));
    }
}

void KcNetWorkAnomaly::showUpdateNetWork(bool small)
{
    if (!m_layout)
        initWidget();
    const QSize pictureSize = small ? QSize(scaled(44), scaled(44)) : QSize(scaled(66), scaled(66));
    if (small)
        m_layout->setContentsMargins(0, scaled(52), 0, scaled(19));
    m_pictureLabel->setFixedSize(pictureSize);
    m_loadingMovie->setScaledSize(pictureSize);
    m_pictureLabel->setMovie(m_loadingMovie);
    if (small) {
        m_textLabel->setFixedSize(scaled(76), scaled(17));
        m_textLabel->setStyleSheet(labelStyle(12));
    } else {
        m_textLabel->setFixedSize(scaled(120), scaled(28));
        m_textLabel->setStyleSheet(labelStyle(20));
    }
    m_textLabel->setText(QObject::tr("ID_THUMBNAIL_LOADVIDEO"));
    m_hintLabel->hide();
}

int KcNetWorkAnomaly::scaled(double design) const
{
    return KcWidgetScale::px(design, m_scale);
}

QString KcNetWorkAnomaly::labelStyle(double designFontSize) const
{
    // The template is filled by initWidget, so that must have run first. A design size of 20 at
    // scale 1.5 puts 30 into the style.
    return m_styleTemplate.arg(KcWidgetScale::styleNumber(designFontSize * m_scale));
}
