#pragma once

#include "kcscreenlayout.h"

class QScreen;

// The screens as Qt sees them, in Qt's screen order (screen 0 the primary one).
class KCSCENARIOSPEAKER_EXPORT KcQtScreenLayout : public KcScreenLayout
{
    Q_OBJECT

public:
    explicit KcQtScreenLayout(QObject* parent = nullptr);

    int screenCount() const override;
    QRect geometry(int index) const override;
    QRect availableGeometry(int index) const override;

private:
    void watchScreen(QScreen* screen);
};
