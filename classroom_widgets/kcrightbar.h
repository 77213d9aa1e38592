#pragma once

#include "kcfacet_global.h"

#include <QPoint>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// The floating hand-up button at a screen edge: a picture with a red badge counting raised hands.
// It drags along its edge, flicks to the other edge and clicks to open the hand-up list.
class KCFACET_EXPORT KcRightBar : public QWidget
{
    Q_OBJECT

public:
    explicit KcRightBar(QWidget* parent = nullptr);

    void initWidget();
    // Shows n in the badge; 0 hides it.
    void setHandupNumbers(int n);
    // The edge the bar sits at; the picture moves to the free side.
    void moveToLeft(bool left);
    void onClassOver();

    QLabel* badge() const { return m_badge; }

signals:
    void sigRightBtnClicked();
    // "LEFT" or "RIGHT" after a flick.
    void signalRightBtnPos(QString str);

public slots:
    void slotRightBtnClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeBadge();

    double m_scale;
    double m_screenWidth = 0.0;
    double m_screenHeight = 0.0;
    QHBoxLayout* m_layout = nullptr;
    QWidget* m_backWidget = nullptr;
    QLabel* m_badge = nullptr;
    int m_count = 0;
    bool m_dockedLeft = false;
    QPoint m_pressPoint;
    QPoint m_releasePoint;
};
