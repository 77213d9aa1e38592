#pragma once

#include "facet_global.h"

#include <QDialog>

class CBusyIndicator;
class QLabel;

// A dimming overlay with a spinning indicator and a short text, laid over a given rectangle.
class FACET_EXPORT KcBusyIndicatorWidget : public QDialog
{
    Q_OBJECT
public:
    explicit KcBusyIndicatorWidget(QWidget* parent = nullptr);

    void showBusyIndicatorWidget(int x, int y, int w, int h);
    void showBusyIndicatorWidget(QRect rect);
    void closeBusyIndicatorWidget();
    void setBusyInfo(QString text);

private:
    CBusyIndicator* m_indicator = nullptr;
    QLabel* m_text = nullptr;
};
