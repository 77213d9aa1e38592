#pragma once

#include "facet_global.h"

#include <QDialog>
#include <QJsonObject>

class QLabel;

// The small signal-status panel: the classroom's average upload and download rates during the
// lesson, from the RTC statistics; a white, shadowed panel that can be dragged.
class FACET_EXPORT KcSignalWidget : public QDialog
{
    Q_OBJECT
public:
    // popup: an application-modal tool window, else a widget inside its parent.
    KcSignalWidget(QWidget* parent, double scale, bool popup);

public slots:
    void onCloseClick();
    void slotSignalInfo(const QJsonObject& info);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* makeLabel(QWidget* parent, const QString& text);

    double m_scale;
    QLabel* m_voiceValue = nullptr;
    QLabel* m_videoValue = nullptr;
    QLabel* m_uploadValue = nullptr;
    QLabel* m_downloadValue = nullptr;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_shadowWidth;
    int m_radius;
};
