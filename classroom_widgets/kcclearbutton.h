#pragma once

#include "kcfacet_global.h"

#include <QWidget>

class QLabel;

// One line of the clear box: a picture and a caption, light blue while hovered.
class KCFACET_EXPORT KcClearButton : public QWidget
{
    Q_OBJECT

public:
    KcClearButton(double scale, const QString& text, const QString& picture, bool selected, QWidget* parent);

signals:
    void signalButtonClick();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    double m_scale;
    bool m_hover = true;
    bool m_selected = false;
    QWidget* m_backWidget = nullptr;
    QLabel* m_imageLabel = nullptr;
    QLabel* m_textLabel = nullptr;
};
