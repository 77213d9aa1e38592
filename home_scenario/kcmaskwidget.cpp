/*
 * Lays a frameless window over the home window and turns a mouse press on it into a signal. Each
 * showing first copies the home window's geometry and then grabs the screen there, which
 * paintEvent uses as the mask's picture. Without a home widget the mask keeps the geometry it
 * already has.
 */
#include "kcmaskwidget.h"

#include "kcclassroomhomewgt.h"
#include "kchomewindowconstants.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

KcMaskWidget::KcMaskWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KcMaskWidget"));
    setWindowOpacity(KcHomeWindowConstants::kMaskOpacity);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::black));
    setPalette(pal);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
}

KcMaskWidget* KcMaskWidget::instance()
{
    // Created on the first call, which therefore has to come after the QApplication exists.
    static KcMaskWidget* mask = new KcMaskWidget;
    return mask;
}

void KcMaskWidget::setHomeWidget(KcClassRoomHomeWgt* home)
{
    // Held in a QPointer, which turns null when the window is destroyed, so showEvent then skips
    // the geometry.
    m_homeWidget = home;
}

void KcMaskWidget::mousePressEvent(QMouseEvent* event)
{
    emit maskWidgetClicked();
    QWidget::mousePressEvent(event);
}

void KcMaskWidget::showEvent(QShowEvent* event)
{
    // Has to come before the grab, which reads the mask's own position and size.
    if (m_homeWidget)
        setGeometry(m_homeWidget->geometry());
    // The show event comes before the window is mapped, so the grab does not see the mask.
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    // screenAt() returns null when the centre lies outside every screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_beneath = screen ? screen->grabWindow(0, x(), y(), width(), height()) : QPixmap();
    QWidget::showEvent(event);
}

void KcMaskWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Black is the fallback when nothing could be grabbed.
    if (m_beneath.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawPixmap(rect(), m_beneath);
}
