#pragma once

#include "facet_global.h"
#include "kccustomdialogshadoweffect.h"

// The download page of the home menu: the companion app's download QR code with two lines of
// text under it. A new page for each opening; closing deletes it.
class FACET_EXPORT KcMenuDownAppWgt : public KcCustomDialogShadowEffect
{
    Q_OBJECT
public:
    KcMenuDownAppWgt(QWidget* parent, double scale);

public slots:
    void slotCloseBtnClicked();

private:
    void initWidget();

    double m_pageScale;
    QWidget* m_centerWidget = nullptr;
};
