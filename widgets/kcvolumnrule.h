#pragma once

#include "facet_global.h"

#include <QColor>
#include <QWidget>

// A bar meter: a row of rounded grey bars lit in light blue from the left in proportion to a level.
class FACET_EXPORT KcVolumnRule : public QWidget
{
    Q_OBJECT
public:
    KcVolumnRule(QWidget* parent, double scale, const QColor& background);

    void setVolume(int level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_scale;
    int m_level = 0;
    QColor m_background;
};
