#pragma once

#include "kcscenariomain_global.h"

#include <QWidget>

class QLabel;

// The class-share QR code enlarged over the whole screen; closing it closes the small dialog too.
class KCSCENARIOMAIN_EXPORT KcLiveShareEnlarge : public QWidget
{
    Q_OBJECT

public:
    KcLiveShareEnlarge(QWidget* parent, double scale);

    void setQrPixmap(const QPixmap& pixmap);

signals:
    void signalCloseClicked();

private slots:
    void onCloseClick();

private:
    double m_scale;
    QRect m_screenRect;
    QLabel* m_qrLabel = nullptr;
};
