#pragma once

#include "kcfacet_global.h"

#include <QWidget>

class QLabel;

// A picture over a caption in the eraser box; framed blue while hovered or selected.
class KCFACET_EXPORT KcEraserButton : public QWidget
{
    Q_OBJECT

public:
    KcEraserButton(double scale, const QString& text, const QString& picture, bool selected, QWidget* parent);

    QWidget* backWidget() const { return m_backWidget; }

signals:
    void signalButtonClick();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showFramed(bool framed);

    double m_scale;
    bool m_hover = true;
    bool m_selected = false;
    QWidget* m_backWidget = nullptr;
    QLabel* m_imageLabel = nullptr;
    QLabel* m_textLabel = nullptr;
};
