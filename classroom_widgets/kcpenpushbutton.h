#pragma once

#include "kcfacet_global.h"

#include <QWidget>

class QPushButton;

// One colour of the pen box: a square of that colour, framed blue while it is the chosen one.
class KCFACET_EXPORT KcPenPushButton : public QWidget
{
    Q_OBJECT

public:
    KcPenPushButton(double scale, const QString& color, bool selected, QWidget* parent);

    void setSelected(bool selected);
    QString color() const { return m_color; }
    QPushButton* button() const { return m_button; }
    QWidget* backWidget() const { return m_backWidget; }

signals:
    void signalButtonClick();

private:
    double m_scale;
    QString m_color;
    QWidget* m_backWidget = nullptr;
    QPushButton* m_button = nullptr;
};
