#pragma once

#include "wirehubtypes.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class IKcNetWorkManager;
class IKcHttpRequester;
class IKcVersionChecker;
class KcCommonlogin;
class KcPrepareAppWidget;

// Signs the classroom computer in at start: start-up screen and network check, the enrolled
// device id, the device information, the IM signature and IM login, and the version check;
// reports the outcome once with sigLoginSucessed. A uid kept by the network centre's login
// manager from an earlier run replaces the device id and the login window; that classroom is
// still signed in to the IM service before the chain reports success.
class KcLogin : public QWidget
{
    Q_OBJECT
public:
    // The IM service's application id and account type for this program.
    static constexpr qint64 DefaultImAppId = 1400318803;
    static constexpr int DefaultImAccountType = 36862;
    static constexpr int DefaultRequestTimeoutMs = 15000;

    explicit KcLogin(QWidget* parent = nullptr);
    ~KcLogin() override;

    // Reads the login manager's stored "uid" and shows the start-up screen; the chain runs once
    // the network check passes.
    void startLogin(IKcNetWorkManager* manager);

    // The guard of each back-end request (and of the account request of the login window).
    void setRequestTimeout(int ms);
    int requestTimeout() const { return m_requestTimer.interval(); }
    void setImAppId(qint64 appId) { m_imAppId = appId; }

    KcPrepareAppWidget* prepareWidget() const { return m_prepareWidget; }
    KcCommonlogin* commonLogin() const { return m_commonLogin; }
    bool isFinished() const { return m_finished; }

signals:
    void sigLoginSucessed(bool);

public slots:
    void slotCommonLoginReturned(bool isSuccess);
    void slotInternetStatusChanged(bool bNormal);
    void slotStartSuccess();
    void slotDevRegSuccess(QString sDevID);
    void slotCheckError(ErrorInfo info);
    void slotCheckUpDate(QJsonObject result);
    void sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl);
    void sltTimeOut();

private slots:
    void sltImResult(const QJsonObject& result);
    void sltCommonLoginFailed(const QString& message);

private:
    void runCommonLogin();
    void sendDeviceInfoRequest(const QString& deviceId);
    void sendImSignRequest();
    void startStoredSignIn();
    void handleDeviceReply(const QJsonObject& reply);
    void handleAccountReply(const QJsonObject& reply);
    void handleImSignReply(const QJsonObject& reply);
    void loginIm(const QString& uid);
    void connectIm(bool on);
    void sendRequest(const QString& api, const QMap<QString, QString>& params);
    void connectRequester(bool on);
    void connectVersionChecker(bool on);
    void prepareIm();
    void startVersionCheck();
    void finish(bool success);
    void showFailure(const QString& message);

    IKcNetWorkManager* m_manager = nullptr;
    IKcHttpRequester* m_requester = nullptr;
    IKcVersionChecker* m_versionChecker = nullptr;
    KcPrepareAppWidget* m_prepareWidget = nullptr;
    KcCommonlogin* m_commonLogin = nullptr;
    QTimer m_requestTimer;
    bool m_online = true;
    bool m_started = false;
    double m_scale = 1.0;
    qint64 m_imAppId = DefaultImAppId;
    int m_imAccountType = DefaultImAccountType;
    QString m_imSign;
    // The login manager's "uid" at start; empty when the chain signs in with the device id.
    QString m_storedUid;
    bool m_accountPending = false;
    bool m_imConnected = false;
    bool m_requesterConnected = false;
    bool m_versionCheckerConnected = false;
    bool m_commonLoginSucceeded = false;
    bool m_finished = false;
};
