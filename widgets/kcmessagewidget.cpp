/*
 * Implements a frameless dialog made of a title bar, a content area and a button bar, with a
 * painted white body and shadow. The constructor builds the three parts once, and setMessageFlag
 * decides which of them are laid out. Contents enter through setContentWidget, which
 * setMessageInfo also uses, or through setMessageError, which fills the content area itself. The
 * content area can hold only one layout, so the first kind of content decides what may follow. The
 * OK and Cancel buttons close the dialog and then emit their signals; the mouse drags the window,
 * since there is no system frame.
 */
#include "kcmessagewidget.h"

#include "kcmessageconstants.h"
#include "kcpixmaplabel.h"
#include "kcpushbutton.h"
#include "kcwidgetscale.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace KcMessageConstants;
using KcWidgetScale::px;

// All parts are created before setMessageFlag runs, because it only arranges existing widgets and
// dereferences the title bar, content area and button bar.
KcMessageWidget::KcMessageWidget(QWidget* parent, double scale, bool toolWindow, int messageFlag, bool bottomSpace)
    : QDialog(parent)
    , m_parent(parent)
    , m_bottomSpaceWanted(bottomSpace)
    , m_cornerSize(px(kCornerSize, scale))
    , m_messageFlag(messageFlag)
    , m_scale(scale)
{
    setFixedSize(px(kBoxWidth, scale), px(kBoxHeight, scale));
    const int margin = px(1, scale);
    // horizontalMargins() reads these margins back, so the content widths follow a change here.
    setContentsMargins(margin, margin, margin, margin);
    if (toolWindow)
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    else
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Needed for the rounded corners and the half-transparent shadow, which would otherwise lie on
    // an opaque rectangle.
    setAttribute(Qt::WA_TranslucentBackground);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setAlignment(Qt::AlignTop);
    // Keeps the children off the outer strip where paintEvent draws the shadow rings.
    m_mainLayout->setContentsMargins(m_cornerSize, m_cornerSize, m_cornerSize, m_cornerSize);
    m_mainLayout->setSpacing(0);

    buildTitleBar();
    m_contentArea = new QWidget(this);
    m_contentArea->setContentsMargins(0, 0, 0, 0);
    buildButtonBar();
    setMessageFlag(messageFlag);
}

void KcMessageWidget::buildTitleBar()
{
    const double s = m_scale;
    m_titleBar = new QLabel(this);
    m_titleBar->setFixedHeight(px(kBarHeight, s));
    // Applies the title bar's whole style sheet, so m_titleBar has to exist by now.
    setBorderIsRounded(true);
    auto* row = new QHBoxLayout(m_titleBar);
    row->setContentsMargins(0, 0, px(4, s), 0);
    row->setSpacing(0);

    m_logoLabel = new QLabel(m_titleBar);
    m_logoLabel->setFixedSize(px(kLogoSize, s), px(kLogoSize, s));
    m_logoLabel->setObjectName(QLatin1String(kLogoName));
    m_logoLabel->setStyleSheet(QLatin1String(kLogoStyle));
    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setObjectName(QLatin1String(kTitleName));
    m_titleLabel->setStyleSheet(QString::fromLatin1(kTitleStyle).arg(px(14, s)));

    m_minButton = new KcPushButton(m_titleBar, s);
    m_minButton->setFixedSize(px(kCloseSize, s), px(kCloseSize, s));
    m_minButton->setFocusPolicy(Qt::NoFocus);
    // QDialog presses an auto-default button on Enter. That is switched off for the box's buttons,
    // since keyPressEvent decides what Enter does.
    m_minButton->setAutoDefault(false);
    m_minButton->setDefault(false);
    // Stays hidden until setMinBtnPixName gives it a picture.
    m_minButton->hide();
    connect(m_minButton, &QPushButton::clicked, this, &QWidget::showMinimized);

    m_closeButton = new QPushButton(m_titleBar);
    m_closeButton->setObjectName(QLatin1String(kCloseName));
    m_closeButton->setFixedSize(px(kCloseSize, s), px(kCloseSize, s));
    m_closeButton->setStyleSheet(QLatin1String(kCloseStyle));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setAutoDefault(false);
    // Closes the box without sigOK or sigCancle; those are tied to the two bottom buttons.
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    row->addWidget(m_logoLabel);
    row->addWidget(m_titleLabel);
    row->addStretch();
    row->addWidget(m_minButton, 0, Qt::AlignRight);
    row->addWidget(m_closeButton, 0, Qt::AlignRight);
}

void KcMessageWidget::buildButtonBar()
{
    const double s = m_scale;
    m_buttonBar = new QWidget(this);
    m_buttonBar->setObjectName(QLatin1String(kBottomName));
    m_buttonBar->setAttribute(Qt::WA_StyledBackground);
    m_buttonBar->setFixedHeight(px(kBarHeight, s));
    m_buttonBar->setStyleSheet(QString::fromLatin1(kBottomStyle).arg(m_cornerSize));
    m_bottomLayout = new QHBoxLayout(m_buttonBar);
    m_bottomLayout->setAlignment(Qt::AlignRight);
    m_bottomLayout->setContentsMargins(0, px(6, s), px(12, s), px(12, s));
    m_bottomLayout->setSpacing(px(10, s));

    // Creates a button and appends it to the bar, so the order of the calls is the order on
    // screen: OK, then Cancel.
    const auto makeButton = [&](const char* name, const char* style, const char* textId) {
        // QObject::tr looks the id up in the QObject translation context, not in this class's own.
        auto* button = new QPushButton(QObject::tr(textId), m_buttonBar);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(px(kButtonWidth, s), px(kButtonHeight, s));
        // The first arg() fills %1 and the second %2: font size 12 and radius 4 at scale 1.
        button->setStyleSheet(QString::fromLatin1(style).arg(px(12, s)).arg(px(4, s)));
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setDefault(false);
        m_bottomLayout->addWidget(button);
        return button;
    };
    m_okButton = makeButton(kOkName, kOkStyle, "ID_SETTING_OKBUTTOM");
    m_cancelButton = makeButton(kCancelName, kCancelStyle, "ID_SETTING_CANCELBUTTON");
    m_actionButtons = {m_okButton, m_cancelButton};
    // accept() comes first, so receivers of sigOK find the box already hidden and its result set.
    // Under exec() they still run before exec() returns. Cancel follows the same order.
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        accept();
        emit sigOK();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        reject();
        emit sigCancle();
    });
}

void KcMessageWidget::clearMainLayout()
{
    // Deletes the layout items only: the widgets stay children of the box.
    while (QLayoutItem* item = m_mainLayout->takeAt(0))
        delete item;
}

// Can be called again to change the arrangement: the layout is emptied and the same widgets are
// added anew. The flag also steers setContentWidget, so it should be set before the contents are.
void KcMessageWidget::setMessageFlag(int flag)
{
    m_messageFlag = flag;
    clearMainLayout();
    switch (flag) {
    case kFlagEmpty:
        break;
    case kFlagScroll:
        // The constructor fixed the height, so this raises only the maximum. At scale 1 the box
        // may then grow from 192 up to 400.
        setMaximumHeight(kScrollMaxHeight);
        m_mainLayout->addWidget(m_titleBar);
        m_mainLayout->addWidget(m_contentArea);
        m_mainLayout->addSpacing(kScrollBarSpacing);
        m_mainLayout->addWidget(m_buttonBar);
        break;
    case kFlagNoButtons:
        m_mainLayout->addWidget(m_titleBar);
        m_mainLayout->addWidget(m_contentArea);
        // Taken out of the layout, the bar would still be a visible child of the box, so it has to
        // be hidden as well.
        m_buttonBar->hide();
        break;
    default:
        m_mainLayout->addWidget(m_titleBar);
        m_mainLayout->addWidget(m_contentArea);
        if (m_bottomSpaceWanted) {
            // Created on first use and reused when the flag is set again.
            if (!m_bottomSpace) {
                m_bottomSpace = new QLabel(this);
                m_bottomSpace->setObjectName(QLatin1String(kBottomSpaceName));
                m_bottomSpace->setFixedHeight(px(kBarHeight, m_scale));
            }
            m_mainLayout->addWidget(m_bottomSpace);
        } else {
            m_mainLayout->addStretch(1);
        }
        m_mainLayout->addWidget(m_buttonBar);
        break;
    }
}

// Hands the widget to the content area. In scroll mode a second call replaces the first widget,
// which QScrollArea deletes; otherwise each further widget is added to the right of the earlier
// ones. A null widget is ignored.
void KcMessageWidget::setContentWidget(QWidget* widget)
{
    if (!widget)
        return;
    if (m_messageFlag == kFlagScroll) {
        // Long contents scroll inside the content area instead of stretching the box.
        if (!m_scrollArea) {
            m_scrollArea = new QScrollArea(m_contentArea);
            m_scrollArea->setFrameShape(QFrame::NoFrame);
            // Lets the scroll area resize the widget to its viewport, so that scrolling starts
            // only when the contents need more room.
            m_scrollArea->setWidgetResizable(true);
            auto* fill = new QVBoxLayout(m_contentArea);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->setSpacing(0);
            fill->addWidget(m_scrollArea);
        }
        m_scrollArea->setWidget(widget);
        return;
    }
    auto* row = qobject_cast<QHBoxLayout*>(m_contentArea->layout());
    // The cast yields null both for no layout and for one of another type. The inner check
    // separates the two, because a widget cannot take a second layout; the column made by
    // setMessageError ends up there.
    if (!row) {
        if (m_contentArea->layout()) {
            qWarning("KcMessageWidget: the content area already holds other contents");
            return;
        }
        row = new QHBoxLayout(m_contentArea);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->setAlignment(Qt::AlignTop);
    }
    row->addWidget(widget);
    m_contentArea->adjustSize();
}

QWidget* KcMessageWidget::getContentWidget() const
{
    return m_contentArea;
}

// Left plus right margin, 1 + 1 = 2 at scale 1. The one-line setMessageInfo therefore makes its
// content 368 - 2 = 366 pixels wide.
int KcMessageWidget::horizontalMargins() const
{
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right();
}

void KcMessageWidget::setMessageInfo(QString iconPath, QString text)
{
    const double s = m_scale;
    // Created without a parent; adding it to the content area's layout or scroll area gives it
    // one.
    auto* content = new QWidget;
    content->setFixedWidth(px(368, s) - horizontalMargins());
    content->setContentsMargins(px(20, s), 0, px(20, s), 0);
    auto* label = new KcPixmapLabel(content, QPixmap(iconPath), text, s);
    label->setStyleSheet(QLatin1String(kInfoStyle));
    label->setSpacing(px(10, s));
    auto* row = new QHBoxLayout(content);
    row->setAlignment(Qt::AlignHCenter);
    row->addWidget(label, 1, Qt::AlignLeft);
    setContentWidget(content);
}

void KcMessageWidget::setMessageInfo(QString iconPath, QString title, QString description)
{
    const double s = m_scale;
    auto* content = new QWidget;
    // A minimum, not a fixed width as in the one-line variant, so a long title or description can
    // widen the content.
    content->setMinimumWidth(px(296, s) - horizontalMargins());
    content->setMinimumHeight(px(96, s));
    const int margin = px(20, s);
    content->setContentsMargins(margin, margin, margin, margin);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(px(10, s));
    column->setContentsMargins(0, 0, 0, 0);
    auto* label = new KcPixmapLabel(content, QPixmap(iconPath), title, s);
    label->setStyleSheet(QString::fromLatin1(kInfoTitleStyle).arg(px(kTextSize, s)));
    label->setSpacing(px(12, s));
    auto* descriptionLabel = new QLabel(description, content);
    descriptionLabel->setObjectName(QLatin1String(kDescriptionName));
    descriptionLabel->setStyleSheet(QString::fromLatin1(kDescriptionStyle).arg(px(kTextSize, s)));
    column->addWidget(label, 0, Qt::AlignLeft);
    column->addWidget(descriptionLabel, 0, Qt::AlignCenter);
    setContentWidget(content);
}

// Fills the content area directly with an icon and title row above a read-only text view. It
// therefore needs an area without a layout: after any other contents, or a second call, it warns
// and changes nothing.
void KcMessageWidget::setMessageError(QString iconPath, QString title, QStringList lines)
{
    const double s = m_scale;
    if (m_contentArea->layout()) {
        qWarning("KcMessageWidget: the content area already holds other contents");
        return;
    }
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(px(2, s));
    header->setAlignment(Qt::AlignCenter);
    auto* icon = new QLabel(m_contentArea);
    icon->setPixmap(QPixmap(iconPath));
    auto* titleLabel = new QLabel(title, m_contentArea);
    header->addWidget(icon);
    header->addWidget(titleLabel);

    auto* view = new QTextEdit(m_contentArea);
    view->setObjectName(QLatin1String(kErrorName));
    view->setStyleSheet(QString::fromLatin1(kErrorStyle).arg(px(kTextSize, s)));
    view->setReadOnly(true);
    view->viewport()->setCursor(Qt::ArrowCursor);
    view->setTextInteractionFlags(Qt::NoTextInteraction);
    view->setFrameShape(QFrame::NoFrame);
    // Breaks lines at any character, so long words without spaces do not run out of the view.
    view->setWordWrapMode(QTextOption::WrapAnywhere);
    view->setAlignment(Qt::AlignLeft);
    for (const QString& line : lines) {
        if (!line.isEmpty())
            view->append(line);
    }
    // Merging a block format touches only the paragraphs that exist, so this has to follow the
    // appends. The selection spans the whole document to reach every line.
    QTextBlockFormat spacing;
    spacing.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(view->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(spacing);
    // Brings the view back to the first line, since appending may have scrolled it down.
    view->moveCursor(QTextCursor::Start);
    // Measured after the text and its line spacing are in place, as both change the height.
    const int documentHeight = int(view->document()->size().height()) + 2 * view->frameWidth();
    // The height is capped first and scaled afterwards. At scale 1.5 a height of 120 gives (120 +
    // 4) * 1.5 = 186, and one of 500 gives (200 + 4) * 1.5 = 306.
    view->setFixedHeight(int((std::min(documentHeight, kErrorMaxHeight) + 4) * s));

    auto* column = new QVBoxLayout(m_contentArea);
    column->setContentsMargins(px(18, s), 0, px(18, s), 0);
    column->setAlignment(Qt::AlignVCenter);
    column->setSpacing(px(10, s));
    column->addLayout(header);
    column->addWidget(view);
}

void KcMessageWidget::setTitleText(QString text)
{
    m_titleLabel->setText(text);
}

QString KcMessageWidget::getTitleText() const
{
    return m_titleLabel->text();
}

void KcMessageWidget::setTitleLogo(QPixmap logo)
{
    m_logoLabel->setPixmap(logo);
}

QPixmap KcMessageWidget::getTitleLogo() const
{
    return m_logoLabel->pixmap(Qt::ReturnByValue);
}

void KcMessageWidget::setOkBtnText(QString text)
{
    m_okButton->setText(text);
}

void KcMessageWidget::setCancelText(QString text)
{
    m_cancelButton->setText(text);
}

void KcMessageWidget::setOKBtnVisible(bool visible)
{
    m_okVisible = visible;
    m_okButton->setVisible(visible);
    updateButtonBar();
}

void KcMessageWidget::setCancelBtnVisible(bool visible)
{
    m_cancelVisible = visible;
    m_cancelButton->setVisible(visible);
    updateButtonBar();
}

// Uses the stored flags because isVisible() is false for every child while the box itself is not
// shown. The bar disappears only when both buttons are switched off.
void KcMessageWidget::updateButtonBar()
{
    m_buttonBar->setVisible(m_okVisible || m_cancelVisible);
}

QPushButton* KcMessageWidget::getOKBtn() const
{
    return m_okButton;
}

QPushButton* KcMessageWidget::getCancelBtn() const
{
    return m_cancelButton;
}

QPushButton* KcMessageWidget::getCloseBtn() const
{
    return m_closeButton;
}

// OK first, then Cancel, whether or not they are visible.
QList<QPushButton*> KcMessageWidget::getActionButtons() const
{
    return m_actionButtons;
}

QHBoxLayout* KcMessageWidget::getBottomHBoxLayout() const
{
    return m_bottomLayout;
}

// Has no effect unless the box was created with bottomSpace and the ordinary layout has built the
// spacer.
void KcMessageWidget::setBottomSpaceVisible(bool visible)
{
    if (m_bottomSpace)
        m_bottomSpace->setVisible(visible);
}

void KcMessageWidget::setMinBtnPixName(QString name)
{
    m_minButton->setPixName(name);
    m_minButton->show();
}

void KcMessageWidget::setCloseBtnPixName(QString)
{
}

void KcMessageWidget::setBorderIsRounded(bool rounded)
{
    // The style uses the radius for both top corners; 0 makes them square.
    m_titleBar->setStyleSheet(QString::fromLatin1(kTitleBarStyle).arg(rounded ? m_cornerSize : 0));
}

// Stores the cursor's offset from the window corner, which mouseMoveEvent subtracts again. With
// the window at (100, 50) and a press at (130, 60) the offset is (30, 10); a cursor at (200, 90)
// then moves the window to (170, 80). Only the left button starts a drag.
void KcMessageWidget::mousePressEvent(QMouseEvent* event)
{
    m_dragX = event->globalPos().x() - pos().x();
    m_dragY = event->globalPos().y() - pos().y();
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
}

void KcMessageWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

void KcMessageWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPos() - QPoint(m_dragX, m_dragY));
}

void KcMessageWidget::keyPressEvent(QKeyEvent* event)
{
    // Every other key, Escape too, is ignored: only the buttons close the box.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    // A disabled or hidden OK button is not clicked, yet sigReturnKeyPressed is still emitted.
    // When it is clicked, the box has been accepted and sigOK delivered before that signal goes
    // out.
    if (m_okButton->isEnabled() && m_okButton->isVisible())
        m_okButton->click();
    emit sigReturnKeyPressed();
}

void KcMessageWidget::paintEvent(QPaintEvent* event)
{
    const int c = m_cornerSize;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(rect().adjusted(c, c, -c, -c), c, c);
    painter.fillPath(body, Qt::white);
    // Draws the shadow from the body's edge outwards. At scale 1 the insets 4, 3, 2, 1 get the
    // alphas 38, 33, 28, 23.
    for (int i = 0; i < c; ++i) {
        const int inset = c - i;
        QPainterPath ring;
        ring.addRoundedRect(rect().adjusted(inset, inset, -inset, -inset), c, c);
        painter.setPen(QColor(0, 0, 0, kRingAlphaStart - kRingAlphaStep * i));
        painter.drawPath(ring);
    }
    // Ends this painter before the base class handler, which may open its own: two painters cannot
    // be active on one widget.
    painter.end();
    QDialog::paintEvent(event);
}

// Without a parent, each show centres the box on the primary screen, even if it was dragged
// before. An available area of 1920 by 1040 at the origin has its centre at (959, 519); less (145,
// 95) for a box of 292 by 192, the corner lands at (814, 424). With a parent, Qt places the box.
void KcMessageWidget::showEvent(QShowEvent* event)
{
    if (!m_parent) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}
