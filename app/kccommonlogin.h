#pragma once

#include "wirehubtypes.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class IKcNetWorkManager;
class IKcHttpRequester;
class IKcLoginManager;
#include "kcloginwidget.h"

// Opens the network centre's login window for a classroom computer without an accepted device
// id: an account sign-in fetches the account's classroom identity, the added enrolment page
// enrols the device; the outcome goes to the sign-in chain as signals.
class KcCommonlogin : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* AccountApi = "api/euser/expuserlogin";

    explicit KcCommonlogin(QWidget* parent = nullptr);

    void showLogin(IKcNetWorkManager* manager);
    void closeLogin();

    // The guard of the account request; 15000 ms by default.
    void setRequestTimeout(int ms) { m_requestTimer.setInterval(ms); }
    KcLoginWidget* enrolmentPage() const { return m_enrolmentPage; }

signals:
    void sigLoginSucessed(bool);
    void sigGetTimeOut();
    void signalRegeditSuccess(QString);
    // The account's reply named no usable classroom; carries the server's message (may be empty).
    void sigLoginFailed(const QString& message);

public slots:
    void slotLoginStateChanged(LoginState state);
    void slotCloseWindow(bool bClose);
    void sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl);
    void slotOfficalVersionClicked(QJsonObject params);
    void slotTimeOut();

private:
    void sendAccountRequest();
    void connectRequester(bool on);

    IKcNetWorkManager* m_manager = nullptr;
    IKcHttpRequester* m_requester = nullptr;
    IKcLoginManager* m_loginManager = nullptr;
    QPointer<KcLoginWidget> m_enrolmentPage;
    double m_scale = 1.0;
    QTimer m_requestTimer;
    bool m_requesterConnected = false;
};
