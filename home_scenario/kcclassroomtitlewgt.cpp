/*
 * Builds a fixed-size title bar, turns button clicks into signals and lets the user drag the
 * window by it. The constructor makes only the bar and its background; initWidget() adds the row
 * of labels and buttons. Each button carries its id in a dynamic property, and one slot reads that
 * id from the sender to pick the signal to emit. The mouse handlers share the press position and a
 * pressed flag, and dragTo() moves the parent window from them.
 */
#include "kcclassroomtitlewgt.h"

#include "kchomewindowconstants.h"
#include "kcwidgetscale.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

using namespace KcHomeWindowConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

KcClassRoomTitleWgt::KcClassRoomTitleWgt(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
    , m_touchBoard(qApp->property(kPropTouchBoard).toBool())
{
    setObjectName(QStringLiteral("KcClassRoomTitleWgt"));
    setFixedSize(px(kTitleWidth, m_scale), px(kTitleHeight, m_scale));
    m_background = new QWidget(this);
    m_background->setFixedSize(size());
    m_background->setStyleSheet(QLatin1String(kTitleBackStyle));
}

void KcClassRoomTitleWgt::initWidget()
{
    // The menu button doubles as the mark that the row exists, so a second call adds no second
    // layout or second set of buttons.
    if (m_menuButton)
        return;
    auto* row = new QHBoxLayout(m_background);
    row->setContentsMargins(px(kTitleLeftMargin, m_scale), 0, 0, 0);
    row->setSpacing(0);

    auto* logo = new QLabel(m_background);
    logo->setObjectName(QStringLiteral("titleLogo"));
    logo->setFixedSize(px(kLogoWidth, m_scale), px(kLogoHeight, m_scale));
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QLatin1String(kLogoStyle));
    row->addWidget(logo);
    row->addSpacing(px(kTitleGap, m_scale));

    auto* title = new QLabel(QObject::tr("ID_TEACHER_KCCLASSROOM"), m_background);
    title->setObjectName(QStringLiteral("titleText"));
    title->setAlignment(Qt::AlignCenter);
    title->setFixedSize(px(kTitleTextWidth, m_scale), px(kTitleTextHeight, m_scale));
    // The font size is scaled like the label around it, so the text keeps its proportion to the 96
    // by 20 design box.
    title->setStyleSheet(QString::fromLatin1(kTitleTextStyle).arg(px(kTitleFontSize, m_scale)));
    row->addWidget(title);
    row->addSpacing(px(kTitleGap, m_scale));

    m_updateButton = new QPushButton(QObject::tr("ID_NEED_UPDATE_APP"), m_background);
    m_updateButton->setObjectName(QLatin1String(kButtonCheckUpdate));
    // The click slot reads this property; without it a click on the badge would emit nothing.
    m_updateButton->setProperty(kIdProperty, QLatin1String(kButtonCheckUpdate));
    m_updateButton->setFixedSize(px(kBadgeWidth, m_scale), px(kBadgeHeight, m_scale));
    m_updateButton->setCursor(Qt::PointingHandCursor);
    m_updateButton->setStyleSheet(QString::fromLatin1(kBadgeStyle).arg(px(kBadgeFontSize, m_scale)));
    // The property is read once, here. When it is unset it converts to false and the badge starts
    // hidden; the layout then gives it no room.
    m_updateButton->setVisible(qApp->property(kPropHaveUpdate).toBool());
    connect(m_updateButton, &QPushButton::clicked, this, &KcClassRoomTitleWgt::slotPushBtnCLicked);
    row->addWidget(m_updateButton);
    // The stretch takes the spare width, which keeps the three image buttons at the right edge.
    row->addStretch(1);

    m_menuButton = makeImageButton(kButtonMenu, kMenuImage);
    m_minButton = makeImageButton(kButtonMin, kMinImage);
    m_closeButton = makeImageButton(kButtonClose, kCloseImage);
    row->addWidget(m_menuButton);
    row->addWidget(m_minButton);
    row->addWidget(m_closeButton);
}

// Makes one square button with a normal and a highlighted picture, wired to the shared click slot.
// The image is a base name: "ID_HOME_WIDGET_MENU" becomes
// "imageDir:/homemainui/ID_HOME_WIDGET_MENU_NORMAL.png" and, for the highlight, the same with
// "_HOVER.png".
QPushButton* KcClassRoomTitleWgt::makeImageButton(const char* id, const char* image)
{
    auto* button = new QPushButton(m_background);
    button->setObjectName(QLatin1String(id));
    button->setProperty(kIdProperty, QLatin1String(id));
    button->setFixedSize(px(kTitleButtonSide, m_scale), px(kTitleButtonSide, m_scale));
    const QString base = QLatin1String(kImageDir) + QLatin1String(image);
    QString style = QStringLiteral("QPushButton{border:none;border-image:url(%1_NORMAL.png);}"
                                   "QPushButton:pressed{border-image:url(%1_HOVER.png);}")
                        .arg(base);
    // A touch board has no hover: a finger would leave the button lit.
    if (!m_touchBoard)
        style += QStringLiteral("QPushButton:hover{border-image:url(%1_HOVER.png);}").arg(base);
    button->setStyleSheet(style);
    connect(button, &QPushButton::clicked, this, &KcClassRoomTitleWgt::slotPushBtnCLicked);
    return button;
}

// Geometry is relative to the button's parent, so that widget does the mapping to the screen.
// Before initWidget() there is no button and the bar's own top-right corner stands in.
QPoint KcClassRoomTitleWgt::updateButtonPos() const
{
    return m_updateButton ? m_updateButton->parentWidget()->mapToGlobal(m_updateButton->geometry().topRight())
                          : mapToGlobal(rect().topRight());
}

QPoint KcClassRoomTitleWgt::menuButtonPos() const
{
    return m_menuButton ? m_menuButton->parentWidget()->mapToGlobal(m_menuButton->geometry().topRight())
                        : mapToGlobal(rect().topRight());
}

void KcClassRoomTitleWgt::slotPushBtnCLicked()
{
    // sender() is null when the slot is called directly rather than by a signal; the id is then
    // empty, matches no branch and nothing is emitted.
    const QString id = sender() ? sender()->property(kIdProperty).toString() : QString();
    if (id == QLatin1String(kButtonMenu))
        emit sigMenuBtnClicked();
    else if (id == QLatin1String(kButtonMin))
        emit sigMinBtnClicked();
    else if (id == QLatin1String(kButtonClose))
        emit sigCloseBtnClicked();
    else if (id == QLatin1String(kButtonCheckUpdate))
        emit sigCheckUpdateBtnClicked();
}

void KcClassRoomTitleWgt::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Kept unchanged for the whole drag: dragTo() holds this point of the bar under the
        // pointer.
        m_pressPos = event->pos();
        m_pressed = true;
    }
    QWidget::mousePressEvent(event);
}

void KcClassRoomTitleWgt::mouseMoveEvent(QMouseEvent* event)
{
    // Skips moves made with another button held, which have no press position of their own.
    if (m_pressed)
        dragTo(event->pos());
    QWidget::mouseMoveEvent(event);
}

void KcClassRoomTitleWgt::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed) {
        // Applies the last stretch of movement before the drag ends, in case no move event
        // reported it.
        dragTo(event->pos());
        m_pressed = false;
    }
    QWidget::mouseReleaseEvent(event);
}

// Moves the window the bar sits in (the bar itself when it has none) by how far the pointer went.
void KcClassRoomTitleWgt::dragTo(const QPoint& eventPos)
{
    QWidget* target = parentWidget() ? parentWidget() : this;
    // Positions are relative to the bar, which travels with the window. Pressed at (100,20) and
    // now at (130,25), a window at (200,100) goes to (230,105); the pointer is then over (100,20)
    // again, so the next event measures only new movement.
    target->move(eventPos + target->pos() - m_pressPos);
}
