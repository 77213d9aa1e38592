/*
 * Declares a floating time display whose text comes from its owner.
 */
#pragma once

#include "kcfacet_global.h"

#include <QWidget>

class QPushButton;

// The speaker screen's floating class count-down.
class KCFACET_EXPORT KcCountTimerWgt : public QWidget
{
    Q_OBJECT

public:
    // At scale 1.0 the button measures 200 by 60.
    explicit KcCountTimerWgt(QWidget* parent = nullptr, double scale = 1.0);

    void setData(QString text);

    QPushButton* timeButton() const { return m_timeButton; }

private:
    double m_scale;
    QPushButton* m_timeButton = nullptr;
};
