#pragma once

#include "kcfacet_global.h"

#include <QPushButton>

class QLabel;

// A push button with a red number badge (the control panel's user-list button).
class KCFACET_EXPORT KcSpeakerListButton : public QPushButton
{
    Q_OBJECT

public:
    KcSpeakerListButton(double scale, QWidget* parent = nullptr);

    // Shows n in the badge; 0 hides it.
    void setNumber(int n);

    QLabel* badge() const { return m_badge; }

private:
    double m_scale;
    QLabel* m_badge = nullptr;
};
