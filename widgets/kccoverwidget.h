#pragma once

#include "facet_global.h"

#include <QDialog>

// A dimming cover with one widget in its centre.
class FACET_EXPORT KcCoverWidget : public QDialog
{
    Q_OBJECT
public:
    KcCoverWidget(double scale, QWidget* parent = nullptr);

    // Puts widget in the centre of the cover.
    void initUi(QWidget* widget);
    void showIndicatorWidget(QRect rect);

private:
    double m_scale;
    QWidget* m_widget = nullptr;
};
