/*
 * Gives canvas boxes their frameless window flags and closes a box when activation changes and it
 * is not the active window.
 */
#include "kccanvaspopupbox.h"

#include <QApplication>
#include <QEvent>

KcCanvasPopupBox::KcCanvasPopupBox(double scale, bool topLevel, QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
{
    applyBoxFlags(this, topLevel);
}

void KcCanvasPopupBox::applyBoxFlags(QWidget* box, bool topLevel)
{
    // Qt hides a visible widget when its window flags change, so this belongs before showing.
    box->setWindowFlags(topLevel ? Qt::Tool | Qt::FramelessWindowHint : Qt::FramelessWindowHint);
}

bool KcCanvasPopupBox::event(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && QApplication::activeWindow() != this)
        close();
    return QWidget::event(event);
}
