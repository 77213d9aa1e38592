#pragma once

#include "kcscenariomain_global.h"

#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;
class QMovie;

// The class-share dialog shown after a speaker classroom's class: a QR code of the share link
// ("QRCodeUrl" followed by the course id), after a second of loading; a click enlarges it.
class KCSCENARIOMAIN_EXPORT KcLiveShare : public QWidget
{
    Q_OBJECT

public:
    KcLiveShare(QWidget* parent, double scale);

    void setShareId(const QString& scId);
    QPixmap qrPixmap() const { return m_qrPixmap; }

signals:
    void signalOnUserKickOff();

public slots:
    void slotOnUserKickOff();
    void onCloseClick();

private slots:
    void slotTimeout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void openEnlarged();

    double m_scale;
    int m_shadowMargin;
    int m_radius;
    QPixmap m_qrPixmap;
    bool m_pressed = false;
    QPoint m_pressPos;
    bool m_enlarged = false;
    QTimer m_timer;
    QFrame* m_qrFrame = nullptr;
    QLabel* m_qrLabel = nullptr;
    QMovie* m_loading = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_hint = nullptr;
};
