#pragma once

#include "facet_global.h"
#include "kccustomdialogshadoweffect.h"

class QLabel;

// The main program's first window: a start-up page shown while the program starts, which
// passes after three seconds when the network is up, and a network-failed page with quit and
// retry buttons.
class FACET_EXPORT KcPrepareAppWidget : public KcCustomDialogShadowEffect
{
    Q_OBJECT
public:
    enum DIALOGTYPE {
        DIALOG_PREPARE = 0,
        DIALOG_NETWORKERROR = 1,
    };

    explicit KcPrepareAppWidget(QWidget* parent = nullptr, double scale = 1.0);

    void showWidget(DIALOGTYPE type);
    void setInternetStatusChanged(bool online);
    void hideWidget();

    bool isStartPageVisible() const;
    bool isNetworkErrorPageVisible() const;
    // Replaces the failure page's message (a translation id's text); the network message by default.
    void setFailureText(const QString& text);

    static constexpr int StartCheckDelayMs = 3000;

signals:
    void sigStartSuccess();

protected slots:
    void slotUpdateBtnClicked();
    void slotIknowBtnCLicked();

private:
    QWidget* buildStartPage(QWidget* parent);
    QWidget* buildFailedPage(QWidget* parent);
    void showPage(bool startPage);

    double m_pageScale;
    bool m_online = true;
    QWidget* m_content = nullptr;
    QWidget* m_startPage = nullptr;
    QWidget* m_failedPage = nullptr;
    QLabel* m_failureMessage = nullptr;
};
