#pragma once

#include "facet_global.h"

#include <QWidget>

class QLabel;
class QTimer;

// A short notice: a grey rounded box with an icon above one line of white text, which closes
// itself 3000 ms after it was created (not after it was shown). The caller fills in both.
class FACET_EXPORT KcWarningWidget : public QWidget
{
    Q_OBJECT
public:
    KcWarningWidget(QWidget* parent, double scale);

    QLabel* getIconLbl() const { return m_iconLbl; }
    QLabel* getWarningLbl() const { return m_warningLbl; }

public slots:
    void handletimer();

private:
    void initUi();

    double m_scale;
    QTimer* m_closeTimer = nullptr;
    QLabel* m_iconLbl = nullptr;
    QLabel* m_warningLbl = nullptr;
};
