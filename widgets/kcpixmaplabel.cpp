/*
 * Lays out a square icon and a text side by side, both fixed at construction; only the gap can be
 * changed later.
 */
#include "kcpixmaplabel.h"

#include "kcmessageconstants.h"
#include "kcwidgetscale.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace KcMessageConstants;

KcPixmapLabel::KcPixmapLabel(QWidget* parent, QPixmap picture, QString text, double scale)
    : QWidget(parent)
    , m_text(text)
    , m_scale(scale)
{
    const int side = KcWidgetScale::px(kPixmapLabelIcon, scale);
    // A null picture is passed through because QPixmap::scaled warns about it. The icon label then
    // becomes 0 x 0, but the layout spacing still stands before the text.
    m_picture = picture.isNull() ? picture : picture.scaled(side, side, Qt::IgnoreAspectRatio);
    setContentsMargins(0, 0, 0, 0);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kPixmapLabelSpacing);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setPixmap(m_picture);
    m_iconLabel->setFixedSize(m_picture.size());
    m_textLabel = new QLabel(m_text, this);
    m_textLabel->setContentsMargins(0, 0, 0, 0);
    m_textLabel->adjustSize();
    m_layout->addWidget(m_iconLabel);
    m_layout->addWidget(m_textLabel);
}

void KcPixmapLabel::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}
