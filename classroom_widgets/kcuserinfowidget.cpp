/*
 * Fills a card with a picture, a name and a phone number taken from a user's JSON record. The
 * constructor creates no children; initWidget does, using the current size and scale, so
 * setScaleFactor and any resize belong before it. After that setIKcUser fills the card and records
 * whether a name was found, which bAllowShowUserInfo reports. setBigView enlarges the existing
 * children and puts the placeholders back, so the user has to be set again afterwards.
 */
#include "kcuserinfowidget.h"

#include "kcclassroomwidgetconstants.h"

#include <ikcuser.h>
#include <kcwidgetscale.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

using namespace KcClassroomWidgetConstants;
using KcWidgetScale::px;

namespace {

QPixmap scaledPicture(const char* path, int width, int height)
{
    const QPixmap picture{QString::fromLatin1(path)};
    // An unreadable file is logged and the null picture returned, which leaves the label blank but
    // at its fixed size.
    if (picture.isNull()) {
        qWarning("KcUserInfoWidget: cannot read picture %s", path);
        return picture;
    }
    return picture.scaled(width, height);
}

} // namespace

KcUserInfoWidget::KcUserInfoWidget(QWidget* parent)
    : QWidget(parent)
    , m_scale(KcWidgetScale::appScaleFactor())
{
}

void KcUserInfoWidget::initWidget()
{
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("backWidget"));
    // Copies the widget's size at this moment; later resizes reach the background only through
    // setBackgroundSize.
    m_backWidget->setFixedSize(size());
    m_backWidget->setStyleSheet(QLatin1String(kCardStyle));

    const int image = px(kCardImageSize, m_scale);
    m_imageLabel = new QLabel(m_backWidget);
    m_imageLabel->setObjectName(QStringLiteral("labelImage"));
    m_imageLabel->setFixedSize(image, image);
    m_imageLabel->setPixmap(scaledPicture(kUserImage, image, image));

    m_nameLabel = new QLabel(QObject::tr("ID_SCHOOL_UNKNOWN"), m_backWidget);
    m_nameLabel->setObjectName(QStringLiteral("labelName"));
    m_nameLabel->setFixedHeight(px(kCardLabelHeight, m_scale));
    m_phoneLabel = new QLabel(QObject::tr("ID_SCHOOL_UNKNOWN"), m_backWidget);
    m_phoneLabel->setObjectName(QStringLiteral("labelPhone"));
    m_phoneLabel->setFixedHeight(px(kCardLabelHeight, m_scale));
    // Needs both labels, so it comes after the second one is created.
    styleLabels(kCardFontSize);

    m_cardLayout = new QHBoxLayout(m_backWidget);
    m_cardLayout->setContentsMargins(px(kCardLeftMargin, m_scale), 0, 0, 0);
    m_cardLayout->setSpacing(0);
    m_cardLayout->addWidget(m_imageLabel);
    m_cardLayout->addWidget(m_nameLabel);
    m_cardLayout->addSpacing(px(kCardNameSpacing, m_scale));
    m_cardLayout->addWidget(m_phoneLabel);
    m_cardLayout->addStretch();
}

void KcUserInfoWidget::setIKcUser(IKcUser* user)
{
    // Cleared first, so a null user or one without a name leaves bAllowShowUserInfo false. With a
    // null user the old texts stay in place.
    m_hasUserInfo = false;
    // The name label stands for all the children, since initWidget creates them together.
    if (!user || !m_nameLabel)
        return;
    const QJsonObject info = user->getUserInfo();
    const QString name = info.value(QLatin1String(kRealNameKey)).toString();
    // The limit is in pixels, measured with the application's font; a longer name is cut at its
    // end and gets an ellipsis.
    const QString shortName =
        QFontMetrics(QApplication::font()).elidedText(name, Qt::ElideRight, int(kCardNameElide * m_scale));
    if (name.isEmpty()) {
        m_nameLabel->setText(QObject::tr("ID_SCHOOL_UNKNOWN"));
        // Without a name the picture and both texts are hidden, and only the card's background
        // remains.
        showSpaceWidget(false);
    } else {
        showSpaceWidget(true);
        // The whole name needs setUserNameAllShow(true) and the normal view; the big view shows
        // the shortened form regardless.
        m_nameLabel->setText(m_wholeName && !m_bigView ? name : shortName);
        m_hasUserInfo = true;
    }
    const QString mobile = info.value(QLatin1String(kMobileKey)).toString();
    // Set whether or not a name was found, so the number of the previous user does not linger in
    // the label.
    m_phoneLabel->setText(mobile.isEmpty() ? QObject::tr("ID_SCHOOL_UNKNOWN") : mobile);
}

bool KcUserInfoWidget::bAllowShowUserInfo()
{
    return m_hasUserInfo;
}

void KcUserInfoWidget::setBigView()
{
    // Set even before initWidget, so name shortening already follows it, but the larger sizes are
    // applied only to children that exist.
    m_bigView = true;
    if (!m_imageLabel)
        return;
    m_imageLabel->setFixedSize(px(kCardBigImageWidth, m_scale), px(kCardBigImageHeight, m_scale));
    m_imageLabel->setPixmap(
        scaledPicture(kUserBigImage, px(kCardBigImageWidth, m_scale), px(kCardBigImageWidth, m_scale)));
    for (QLabel* label : {m_nameLabel, m_phoneLabel}) {
        label->setText(QObject::tr("ID_SCHOOL_UNKNOWN"));
        label->setFixedHeight(px(kCardBigLabelHeight, m_scale));
    }
    styleLabels(kCardBigFontSize);
}

void KcUserInfoWidget::setBackgroundSize(double width, double height)
{
    if (m_backWidget)
        m_backWidget->setFixedSize(int(width), int(height));
}

void KcUserInfoWidget::setScaleFactor(double scale)
{
    // Only stores the value. Sizes already applied stay as they are until a method that uses the
    // scale runs again.
    m_scale = scale;
}

void KcUserInfoWidget::setUserNameAllShow(bool whole)
{
    // Takes effect at the next setIKcUser; a name already shown is not rewritten.
    m_wholeName = whole;
}

void KcUserInfoWidget::showSpaceWidget(bool visible)
{
    m_imageLabel->setVisible(visible);
    m_nameLabel->setVisible(visible);
    m_phoneLabel->setVisible(visible);
}

void KcUserInfoWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit signalUserInfoClicked();
    // Accepted for every button, so a press on the card does not travel on to the parent widget.
    event->accept();
}

void KcUserInfoWidget::styleLabels(int designFontSize)
{
    // The size comes from the current scale, so a factor changed after initWidget reaches the
    // fonts when setBigView styles the labels again.
    const int fontSize = px(designFontSize, m_scale);
    m_nameLabel->setStyleSheet(QString::fromLatin1(kCardNameStyle).arg(fontSize));
    m_phoneLabel->setStyleSheet(QString::fromLatin1(kCardPhoneStyle).arg(fontSize));
}
