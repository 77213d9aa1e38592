#pragma once

#include "kcscenariomain_global.h"

#include <QWidget>

class QMovie;
class QPushButton;
class QStackedLayout;

// The course page area's offline page: an error page with a refresh button, and a loading page
// the button shows until the network returns.
class KCSCENARIOMAIN_EXPORT KcCenterNetWorkWgt : public QWidget
{
    Q_OBJECT

public:
    KcCenterNetWorkWgt(QWidget* parent, double scale);

    void showErrorPage();
    void stopLoading();

    int currentIndex() const;
    QMovie* loadingMovie() const { return m_movie; }
    QPushButton* refreshButton() const { return m_refreshButton; }

public slots:
    void slotBtnClicked();

private:
    QWidget* createErrorPage();
    QWidget* createLoadingPage();

    double m_scale = 1.0;
    QStackedLayout* m_stack = nullptr;
    QMovie* m_movie = nullptr;
    QPushButton* m_refreshButton = nullptr;
};
