#include "kclogin.h"

#include "ikcnetworkmanager.h"
#include "kccommonlogin.h"
#include "kcdeviceinfofile.h"
#include "kcim.h"
#include "kcpaths.h"
#include "kcprepareappwidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonArray>

namespace {

const char kDeviceInfoApi[] = "API_DeviceUseable";
const char kImSignApi[] = "API_GetIMSigName";
const char kImUserStatus[] = "2";
// The back end's answer for a device id it does not know: the login window is offered.
constexpr int kErrUnknownDevice = 3;
constexpr int kImLogModel = 1;

QString appProperty(const char* name)
{
    return QCoreApplication::instance()->property(name).toString();
}

double appScaleFactor()
{
    bool ok = false;
    const double scale = QCoreApplication::instance()->property("scalefactor").toDouble(&ok);
    return ok && scale > 0.0 ? scale : 1.0;
}

} // namespace

KcLogin::KcLogin(QWidget* parent)
    : QWidget(parent)
    , m_scale(appScaleFactor())
{
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(DefaultRequestTimeoutMs);
}

KcLogin::~KcLogin()
{
    delete m_prepareWidget;
    delete m_commonLogin;
}

void KcLogin::setRequestTimeout(int ms)
{
    m_requestTimer.setInterval(ms);
    if (m_commonLogin)
        m_commonLogin->setRequestTimeout(ms);
}

void KcLogin::startLogin(IKcNetWorkManager* manager)
{
    connect(&m_requestTimer, &QTimer::timeout, this, &KcLogin::sltTimeOut, Qt::UniqueConnection);
    m_manager = manager;
    if (m_manager) {
        m_requester = m_manager->getHttpRequester();
        m_versionChecker = m_manager->getVersionChecker();
    } else {
        qWarning() << "KcLogin: no network centre; the sign-in cannot reach the back end";
    }
    connectVersionChecker(true);

    if (!m_prepareWidget) {
        m_prepareWidget = new KcPrepareAppWidget(nullptr, m_scale);
        connect(m_prepareWidget, &KcPrepareAppWidget::sigStartSuccess, this, &KcLogin::slotStartSuccess);
        m_prepareWidget->showWidget(KcPrepareAppWidget::DIALOG_PREPARE);
    }
    if (m_manager && m_manager->getNetWorkStateMonitor()) {
        connect(m_manager->getNetWorkStateMonitor()->getObject(), SIGNAL(sglNetWorkState(bool)), this,
                SLOT(slotInternetStatusChanged(bool)), Qt::UniqueConnection);
    }
}

void KcLogin::connectVersionChecker(bool on)
{
    if (!m_versionChecker || on == m_versionCheckerConnected)
        return;
    QObject* checker = m_versionChecker->getObject();
    if (on) {
        connect(checker, SIGNAL(signalError(ErrorInfo)), this, SLOT(slotCheckError(ErrorInfo)));
        connect(checker, SIGNAL(sigAllVersionCheckResult(QJsonObject)), this, SLOT(slotCheckUpDate(QJsonObject)));
    } else {
        disconnect(checker, SIGNAL(signalError(ErrorInfo)), this, SLOT(slotCheckError(ErrorInfo)));
        disconnect(checker, SIGNAL(sigAllVersionCheckResult(QJsonObject)), this, SLOT(slotCheckUpDate(QJsonObject)));
    }
    m_versionCheckerConnected = on;
}

void KcLogin::slotInternetStatusChanged(bool bNormal)
{
    m_online = bNormal;
    if (m_prepareWidget)
        m_prepareWidget->setInternetStatusChanged(bNormal);
    if (!m_started) {
        if (!bNormal && m_prepareWidget)
            m_prepareWidget->showWidget(KcPrepareAppWidget::DIALOG_NETWORKERROR);
        m_started = true;
    }
}

void KcLogin::slotStartSuccess()
{
    m_started = true;
    if (m_finished)
        return;
    if (KcDeviceInfoFile::exists())
        sendDeviceInfoRequest(KcDeviceInfoFile::readDeviceId());
    else
        runCommonLogin();
}

void KcLogin::runCommonLogin()
{
    if (!m_commonLogin) {
        m_commonLogin = new KcCommonlogin;
        m_commonLogin->setRequestTimeout(m_requestTimer.interval());
        connect(m_commonLogin, &KcCommonlogin::sigLoginSucessed, this, &KcLogin::slotCommonLoginReturned);
        connect(m_commonLogin, &KcCommonlogin::signalRegeditSuccess, this, &KcLogin::slotDevRegSuccess);
        connect(m_commonLogin, &KcCommonlogin::sigGetTimeOut, this, &KcLogin::sltTimeOut);
    }
    m_commonLoginSucceeded = false;
    m_commonLogin->showLogin(m_manager);
}

void KcLogin::sendDeviceInfoRequest(const QString& deviceId)
{
    sendRequest(appProperty(kDeviceInfoApi), {{QStringLiteral("e_code"), deviceId}});
}

void KcLogin::sendImSignRequest()
{
    sendRequest(appProperty(kImSignApi), {{QStringLiteral("uid"), appProperty("uid")},
                                          {QStringLiteral("postfix"), appProperty("ProjectName")},
                                          {QStringLiteral("user_status"), QString::fromLatin1(kImUserStatus)}});
}

void KcLogin::sendRequest(const QString& api, const QMap<QString, QString>& params)
{
    if (!m_requester) {
        showFailure(QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR"));
        return;
    }
    connectRequester(true);
    // Parameters are not logged: they carry the device id.
    qDebug() << "KcLogin: asking" << api;
    m_requester->sendRequestEx(params, api, appProperty("HostAddress"), 0);
    if (!m_requestTimer.isActive())
        m_requestTimer.start();
}

void KcLogin::connectRequester(bool on)
{
    if (!m_requester || on == m_requesterConnected)
        return;
    if (on) {
        connect(m_requester->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), this,
                SLOT(sltRequestReturn(QString,QJsonObject,QString)));
    } else {
        disconnect(m_requester->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), this,
                   SLOT(sltRequestReturn(QString,QJsonObject,QString)));
    }
    m_requesterConnected = on;
}

void KcLogin::sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    const bool deviceReply = mark == appProperty(kDeviceInfoApi);
    const bool signReply = mark == appProperty(kImSignApi);
    if (!deviceReply && !signReply)
        return; // another requester's answer
    connectRequester(false);
    m_requestTimer.stop();
    const bool success = jsonObj.value("success").toBool();
    const QJsonObject data = jsonObj.value("data").toObject();
    const int errCode = jsonObj.value("errCode").toInt();
    const QString message = jsonObj.value("message").toString();

    if (deviceReply) {
        if (success) {
            QCoreApplication::instance()->setProperty("uid", data.value("e_code").toString());
            QCoreApplication::instance()->setProperty("defaultSchoolName", data.value("s_name").toString());
            QCoreApplication::instance()->setProperty("defaultClassRoomName", data.value("c_name").toString());
            sendImSignRequest();
        } else if (errCode == kErrUnknownDevice) {
            qInfo() << "KcLogin: the back end does not know this device; opening the login window";
            runCommonLogin();
        } else {
            qWarning() << "KcLogin: device information refused, errCode" << errCode << message;
            showFailure(message);
        }
        return;
    }

    if (!success) {
        qWarning() << "KcLogin: IM signature refused, errCode" << errCode << message;
        showFailure(message);
        return;
    }
    m_imSign = data.value("imsign").toString();
    const QString uid = appProperty("uid");
    const QString identifier = data.value("identifier").toString();
    if (identifier != uid) {
        // The event handler tells its own messages by the classroom uid; the IM user must be it.
        qWarning() << "KcLogin: the IM identifier of the signature reply is not this classroom's; using the classroom's";
    }
    prepareIm();
    KcIM::getInstance()->login(m_imAppId, uid, m_imAccountType, m_imSign);
    startVersionCheck();
}

void KcLogin::prepareIm()
{
    const QString folder = KcPaths::allUsersProfile() + QStringLiteral("/VaClass/VaronClass/userInfo/imLog");
    if (!QDir().mkpath(folder))
        qWarning() << "KcLogin: cannot create the IM log folder" << folder;
    KcIM* im = KcIM::getInstance();
    im->setLogPath(folder);
    im->setIMModel(kImLogModel);
    im->initIM();
}

void KcLogin::startVersionCheck()
{
    if (!m_versionChecker) {
        slotCheckError(ErrorInfo{WirehubErrors::NetworkError, QStringLiteral("no version checker")});
        return;
    }
    const QString appDir = QCoreApplication::applicationDirPath();
    m_versionChecker->checkVersion(QJsonObject{
            {"versionInfoFilePath", appDir + QStringLiteral("/version.ini")},
            {"openAfterInstall", appDir + QStringLiteral("/VaronClass")},
    });
}

void KcLogin::slotCheckUpDate(QJsonObject result)
{
    const QJsonObject first = result.value("checkResults").toArray().first().toObject();
    const QJsonValue needUpdate = first.value("needUpdate");
    const bool update = needUpdate.isBool() ? needUpdate.toBool() : needUpdate.toString() == QLatin1String("true");
    QCoreApplication::instance()->setProperty("AppHaveUpdate", update);
    finish(true);
}

void KcLogin::slotCheckError(ErrorInfo info)
{
    qInfo() << "KcLogin: version check failed (" << info.errorCode << info.errorMsg << "); starting anyway";
    QCoreApplication::instance()->setProperty("AppHaveUpdate", false);
    finish(true);
}

void KcLogin::finish(bool success)
{
    if (m_finished)
        return;
    m_finished = true;
    // The version checker is shared: later checks by other screens are none of this chain's business.
    connectVersionChecker(false);
    m_requestTimer.stop();
    connectRequester(false);
    if (m_prepareWidget)
        m_prepareWidget->hide();
    emit sigLoginSucessed(success);
}

void KcLogin::slotCommonLoginReturned(bool isSuccess)
{
    if (isSuccess) {
        m_commonLoginSucceeded = true;
        // The account brought the classroom identity; the window has done its work.
        if (m_commonLogin)
            m_commonLogin->closeLogin();
        sendImSignRequest();
        return;
    }
    // A window closed after the sign-in already succeeded ends nothing.
    if (m_commonLoginSucceeded || m_finished)
        return;
    finish(false);
}

void KcLogin::slotDevRegSuccess(QString sDevID)
{
    if (m_commonLogin) {
        m_commonLoginSucceeded = true;
        m_commonLogin->closeLogin();
    }
    sendDeviceInfoRequest(sDevID);
}

void KcLogin::sltTimeOut()
{
    m_requestTimer.stop();
    connectRequester(false);
    qWarning() << "KcLogin: the back end did not answer in time";
    showFailure(QString());
}

void KcLogin::showFailure(const QString& message)
{
    if (!m_prepareWidget)
        return;
    // The failure page offers quit and retry; retry restarts the chain from the device id.
    m_prepareWidget->setFailureText(message.isEmpty() ? QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR") : message);
    m_prepareWidget->showWidget(KcPrepareAppWidget::DIALOG_NETWORKERROR);
    m_prepareWidget->raise();
}
