#pragma once

#include "kcscenariomain_global.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class KcClassRoomHomeWgt;

// The near-invisible click-catcher laid over the home window while the menu is open: a click on
// it closes the menu. One exists per process.
class KCSCENARIOMAIN_EXPORT KcMaskWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KcMaskWidget(QWidget* parent = nullptr);

    // The process's mask, made without a parent on first use and never deleted.
    static KcMaskWidget* instance();

    // The window whose geometry the mask takes each time it is shown.
    void setHomeWidget(KcClassRoomHomeWgt* home);

signals:
    void maskWidgetClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_homeWidget;
    // Without a compositing manager X11 ignores the opacity and would show a black window; the
    // screen beneath, taken before the mask appears, is painted instead.
    QPixmap m_beneath;
};
