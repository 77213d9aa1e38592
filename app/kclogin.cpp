/*
 * Drives the sign-in of a classroom as a chain of asynchronous steps, each started by the answer
 * to the one before. The chain begins with a stored uid, a device id from file or the login
 * window, goes on to an IM signature, the IM login and a version check, and ends in finish(),
 * which emits sigLoginSucessed. The steps hand the classroom's identity on through application
 * properties, so "uid" must be set before the signature is requested. One single-shot timer limits
 * the waits for the back end and the IM login, and connection flags keep answers from being
 * handled twice. Failures go to the prepare widget's error page and do not end the chain.
 */
#include "kclogin.h"

#include "ikcnetworkmanager.h"
#include "kccommonlogin.h"
#include "kcdeviceinfofile.h"
#include "kcim.h"
#include "kcimconstants.h"
#include "kcpaths.h"
#include "kcprepareappwidget.h"
#include "kcsigninreply.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonArray>

namespace {

// Names of application properties, not the addresses themselves. The property's value is sent as
// the api and compared again with the mark of the reply, so it must not change while a request is
// pending.
const char kDeviceInfoApi[] = "API_DeviceUseable";
const char kImSignApi[] = "API_GetIMSigName";
const char kImUserStatus[] = "2";
const char kStoredUidKey[] = "uid";
const char kStoredMobileKey[] = "mobile";
// The back end's answer for a device id it does not know: the login window is offered.
constexpr int kErrUnknownDevice = 3;
constexpr int kImLogModel = 1;

// A property that was never set reads as an empty string, with no error.
QString appProperty(const char* name)
{
    return QCoreApplication::instance()->property(name).toString();
}

void setAppProperty(const char* name, const QVariant& value)
{
    QCoreApplication::instance()->setProperty(name, value);
}

// The failure page shows the server's word when it gave one.
QString failureText(const QJsonObject& reply)
{
    const QString message = reply.value("message").toString().trimmed();
    return message.isEmpty() ? QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR") : message;
}

// A missing, non-numeric, zero or negative "scalefactor" gives 1.0, so the widgets never get a
// scale that would collapse them: "1.5" gives 1.5, "abc" and 0 give 1.0.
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

// Both windows are created without a parent, so Qt's object tree does not delete them. Either may
// still be null if its step was never reached, which delete accepts.
KcLogin::~KcLogin()
{
    delete m_prepareWidget;
    delete m_commonLogin;
}

void KcLogin::setRequestTimeout(int ms)
{
    // On a running timer, setInterval starts the wait again with the new length.
    m_requestTimer.setInterval(ms);
    if (m_commonLogin)
        m_commonLogin->setRequestTimeout(ms);
}

// May be called again: the unique connections, the connection flag and the check for an existing
// prepare widget keep a second call from doubling slots or windows. Requests start only when the
// prepare widget reports success, in slotStartSuccess().
void KcLogin::startLogin(IKcNetWorkManager* manager)
{
    connect(&m_requestTimer, &QTimer::timeout, this, &KcLogin::sltTimeOut, Qt::UniqueConnection);
    m_manager = manager;
    if (m_manager) {
        m_requester = m_manager->getHttpRequester();
        m_versionChecker = m_manager->getVersionChecker();
        if (IKcLoginManager* loginManager = m_manager->getLoginManager())
            m_storedUid = loginManager->getValue(QLatin1String(kStoredUidKey));
    } else {
        qWarning() << "KcLogin: no network centre; the sign-in cannot reach the back end";
    }
    connectVersionChecker(true);

    if (!m_prepareWidget) {
        m_prepareWidget = new KcPrepareAppWidget(nullptr, m_scale);
        connect(m_prepareWidget, &KcPrepareAppWidget::sigStartSuccess, this, &KcLogin::slotStartSuccess);
        m_prepareWidget->showWidget(KcPrepareAppWidget::DIALOG_PREPARE);
    }
    // The monitor is an interface that hands out its QObject, hence the string-based connect.
    // Signatures are then checked at run time, so renaming the slot compiles but breaks the link.
    if (m_manager && m_manager->getNetWorkStateMonitor()) {
        connect(m_manager->getNetWorkStateMonitor()->getObject(), SIGNAL(sglNetWorkState(bool)), this,
                SLOT(slotInternetStatusChanged(bool)), Qt::UniqueConnection);
    }
}

// Connects or disconnects both checker signals together. The flag makes repeated calls harmless;
// without it a second connect would deliver each result twice.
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
    // Only the first network report, and only before the start succeeded, can open the error page
    // from here. Later changes are just passed on to the prepare widget.
    if (!m_started) {
        if (!bNormal && m_prepareWidget)
            m_prepareWidget->showWidget(KcPrepareAppWidget::DIALOG_NETWORKERROR);
        m_started = true;
    }
}

// Chooses the entry to the chain in order of preference: stored uid, then device id file, then
// login window. startStoredSignIn() calls it again after rejecting a uid.
void KcLogin::slotStartSuccess()
{
    m_started = true;
    if (m_finished)
        return;
    if (!m_storedUid.isEmpty())
        startStoredSignIn();
    else if (KcDeviceInfoFile::exists())
        sendDeviceInfoRequest(KcDeviceInfoFile::readDeviceId());
    else
        runCommonLogin();
}

void KcLogin::startStoredSignIn()
{
    const QString uid = KcSignInReply::uid(m_storedUid);
    if (uid.isEmpty()) {
        // Not a uid at all: sign in as if none were stored.
        qWarning() << "KcLogin: the stored uid is not usable; signing in with the device id";
        // Must be cleared before the call below; otherwise the same uid would be chosen again and
        // the two methods would call each other without end.
        m_storedUid.clear();
        slotStartSuccess();
        return;
    }
    setAppProperty("uid", uid);
    // The account of an earlier sign-in names the classroom; without one the uid is all there is.
    const QString mobile = m_manager && m_manager->getLoginManager()
            ? m_manager->getLoginManager()->getValue(QLatin1String(kStoredMobileKey))
            : QString();
    // The account lookup only adds the classroom's names, so without a mobile number the chain
    // goes straight to the signature.
    if (mobile.isEmpty()) {
        sendImSignRequest();
        return;
    }
    // Set before sending, because sltRequestReturn() accepts an account reply only while this flag
    // is set.
    m_accountPending = true;
    sendRequest(QString::fromLatin1(KcCommonlogin::AccountApi), {{QStringLiteral("mobile"), mobile}});
}

// The login window is built once and reused, so its signals are connected a single time. The
// success flag is reset at each showing, so that closing the window without signing in counts as a
// failure again.
void KcLogin::runCommonLogin()
{
    if (!m_commonLogin) {
        m_commonLogin = new KcCommonlogin;
        m_commonLogin->setRequestTimeout(m_requestTimer.interval());
        connect(m_commonLogin, &KcCommonlogin::sigLoginSucessed, this, &KcLogin::slotCommonLoginReturned);
        connect(m_commonLogin, &KcCommonlogin::signalRegeditSuccess, this, &KcLogin::slotDevRegSuccess);
        connect(m_commonLogin, &KcCommonlogin::sigGetTimeOut, this, &KcLogin::sltTimeOut);
        connect(m_commonLogin, &KcCommonlogin::sigLoginFailed, this, &KcLogin::sltCommonLoginFailed);
    }
    m_commonLoginSucceeded = false;
    m_commonLogin->showLogin(m_manager);
}

void KcLogin::sendDeviceInfoRequest(const QString& deviceId)
{
    sendRequest(appProperty(kDeviceInfoApi), {{QStringLiteral("e_code"), deviceId}});
}

// Takes the uid from the application property, so whoever calls this must have had it stored
// first.
void KcLogin::sendImSignRequest()
{
    sendRequest(appProperty(kImSignApi), {{QStringLiteral("uid"), appProperty("uid")},
                                          {QStringLiteral("postfix"), appProperty("ProjectName")},
                                          {QStringLiteral("user_status"), QString::fromLatin1(kImUserStatus)}});
}

void KcLogin::sendRequest(const QString& api, const QMap<QString, QString>& params)
{
    // With no network manager there is no requester. The failure is shown at once, since no reply
    // or timeout would ever come.
    if (!m_requester) {
        showFailure(QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR"));
        return;
    }
    connectRequester(true);
    // Parameters are not logged: they carry the device id.
    qDebug() << "KcLogin: asking" << api;
    m_requester->sendRequestEx(params, api, appProperty("HostAddress"), 0);
    // A wait already running is not extended. As sltRequestReturn() stops the timer at each
    // accepted reply, the next request in the chain gets a full interval.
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

// Sorts replies by their mark, because the requester's signal also brings answers to requests made
// elsewhere. Those return early and leave the timer and connection untouched.
void KcLogin::sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    const bool deviceReply = mark == appProperty(kDeviceInfoApi);
    const bool signReply = mark == appProperty(kImSignApi);
    const bool accountReply = m_accountPending && mark == QLatin1String(KcCommonlogin::AccountApi);
    if (!deviceReply && !signReply && !accountReply)
        return; // another requester's answer
    // Disconnecting and stopping the timer come before the handlers, since a handler may send the
    // next request. Done afterwards, they would cut off that request's reply and its timeout.
    connectRequester(false);
    m_requestTimer.stop();
    if (deviceReply)
        handleDeviceReply(jsonObj);
    else if (accountReply)
        handleAccountReply(jsonObj);
    else
        handleImSignReply(jsonObj);
}

// Only error code 3 leads to the login window; any other refusal shows the failure page. On
// success the uid is checked before any property is written, so a bad reply leaves the previous
// identity in place.
void KcLogin::handleDeviceReply(const QJsonObject& reply)
{
    const int errCode = KcSignInReply::errCode(reply);
    if (!reply.value("success").toBool()) {
        if (errCode == kErrUnknownDevice) {
            qInfo() << "KcLogin: the back end does not know this device; opening the login window";
            runCommonLogin();
            return;
        }
        qWarning() << "KcLogin: device information refused, errCode" << errCode << reply.value("message").toString();
        showFailure(failureText(reply));
        return;
    }
    const QJsonObject data = reply.value("data").toObject();
    const QString uid = KcSignInReply::uid(data.value("e_code"));
    if (uid.isEmpty()) {
        // An unusable uid would fail every IM and course request later; stop here, visibly.
        qWarning() << "KcLogin: the device information holds no usable classroom uid";
        showFailure(failureText(reply));
        return;
    }
    setAppProperty("uid", uid);
    setAppProperty("defaultSchoolName", data.value("s_name").toString());
    setAppProperty("defaultClassRoomName", data.value("c_name").toString());
    sendImSignRequest();
}

// Every outcome goes on to the signature request, because the names are optional here. They are
// taken only if the reply's uid equals the stored one: with "1001" stored, a reply for "1002"
// changes nothing.
void KcLogin::handleAccountReply(const QJsonObject& reply)
{
    m_accountPending = false;
    const QJsonObject data = reply.value("data").toObject();
    if (!reply.value("success").toBool()) {
        qInfo() << "KcLogin: the stored account names no classroom, errCode" << KcSignInReply::errCode(reply);
    } else if (KcSignInReply::uid(data.value("e_code")) != appProperty("uid")) {
        qWarning() << "KcLogin: the stored account belongs to another classroom; its names are not taken";
    } else {
        setAppProperty("defaultSchoolName", data.value("s_name").toString());
        setAppProperty("defaultClassRoomName", data.value("c_name").toString());
    }
    sendImSignRequest();
}

void KcLogin::handleImSignReply(const QJsonObject& reply)
{
    if (!reply.value("success").toBool()) {
        qWarning() << "KcLogin: IM signature refused, errCode" << KcSignInReply::errCode(reply)
                   << reply.value("message").toString();
        showFailure(failureText(reply));
        return;
    }
    const QJsonObject data = reply.value("data").toObject();
    m_imSign = data.value("imsign").toString();
    const QString uid = appProperty("uid");
    // A mismatch is only logged; the login below uses the classroom's uid either way.
    if (data.value("identifier").toString() != uid) {
        // The event handler tells its own messages by the classroom uid; the IM user must be it.
        qWarning() << "KcLogin: the IM identifier of the signature reply is not this classroom's; using the classroom's";
    }
    loginIm(uid);
}

void KcLogin::loginIm(const QString& uid)
{
    prepareIm();
    // Home opens only on a classroom that can reach its course groups: wait for the answer.
    connectIm(true);
    // Started even if already active, so the IM login gets a full interval of its own. The signal
    // is connected before login() is called, so that even an immediate result is seen.
    m_requestTimer.start();
    KcIM::getInstance()->login(m_imAppId, uid, m_imAccountType, m_imSign);
}

void KcLogin::connectIm(bool on)
{
    if (on == m_imConnected)
        return;
    if (on)
        connect(KcIM::getInstance(), &KcIM::sigResult, this, &KcLogin::sltImResult);
    else
        disconnect(KcIM::getInstance(), &KcIM::sigResult, this, &KcLogin::sltImResult);
    m_imConnected = on;
}

// sigResult also reports other kinds of IM request, so anything but a login result is ignored and
// leaves the timer running.
void KcLogin::sltImResult(const QJsonObject& result)
{
    using namespace KcIMConstants;
    if (result.value(QLatin1String(KeyRequestType)).toString() != QLatin1String(RequestLogin))
        return;
    m_requestTimer.stop();
    if (!result.value(QLatin1String(KeySuccess)).toBool()) {
        const int code = result.value(QLatin1String(KeyErrorCode)).toInt();
        qWarning() << "KcLogin: the IM login failed, code" << code;
        showFailure(QString());
        // The broker could not be reached (it may be restarting): the IM client keeps trying, and
        // its later success goes on with the chain as a retry would.
        if (code != CodeNetworkError)
            connectIm(false);
        return;
    }
    connectIm(false);
    // After a network error the failure page may still be showing when a later login succeeds;
    // this puts the progress page back before the chain goes on.
    if (m_prepareWidget && m_prepareWidget->isVisible())
        m_prepareWidget->showWidget(KcPrepareAppWidget::DIALOG_PREPARE);
    startVersionCheck();
}

// The log path and model are set before initIM(). A log folder that cannot be created is only
// logged and does not stop the sign-in.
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
    // A missing checker is treated like a failed check, so sign-in still finishes successfully.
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
    // Only the first result counts. An empty or missing list gives an undefined value, which ends
    // up as false, so no update is reported.
    const QJsonObject first = result.value("checkResults").toArray().first().toObject();
    const QJsonValue needUpdate = first.value("needUpdate");
    // Accepts a JSON boolean or the exact string "true"; "True" or 1 count as no update.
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

// The common end of the chain. The flag is set first, so a late result calling this again returns
// without emitting a second time. Timer and connections are released before the signal, so its
// receivers find no pending step.
void KcLogin::finish(bool success)
{
    if (m_finished)
        return;
    m_finished = true;
    // The version checker is shared: later checks by other screens are none of this chain's business.
    connectVersionChecker(false);
    m_requestTimer.stop();
    connectRequester(false);
    connectIm(false);
    if (m_prepareWidget)
        m_prepareWidget->hide();
    emit sigLoginSucessed(success);
}

void KcLogin::slotCommonLoginReturned(bool isSuccess)
{
    if (isSuccess) {
        // Set before closeLogin(), so that a false result reported by the closing window is
        // ignored below instead of ending the chain.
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

// A newly registered device goes through the same device information request as one whose id was
// read from file, and from there along the normal chain.
void KcLogin::slotDevRegSuccess(QString sDevID)
{
    if (m_commonLogin) {
        m_commonLoginSucceeded = true;
        m_commonLogin->closeLogin();
    }
    sendDeviceInfoRequest(sDevID);
}

void KcLogin::sltCommonLoginFailed(const QString& message)
{
    // The login window gave no usable classroom; its failure is shown like the chain's own.
    if (m_commonLogin)
        m_commonLogin->closeLogin();
    showFailure(message);
}

// Serves this class's timer and the login window's own timeout. Disconnecting makes a late reply
// or IM result go unheard, so it cannot move the chain on behind the failure page.
void KcLogin::sltTimeOut()
{
    m_requestTimer.stop();
    connectRequester(false);
    connectIm(false);
    m_accountPending = false;
    qWarning() << "KcLogin: the back end did not answer in time";
    showFailure(QString());
}

// Changes only what is displayed: timer, connections and flags are the caller's concern. An empty
// message gets the general network error text, and without a prepare widget nothing happens.
void KcLogin::showFailure(const QString& message)
{
    if (!m_prepareWidget)
        return;
    // The failure page offers quit and retry; retry restarts the chain from the device id.
    m_prepareWidget->setFailureText(message.isEmpty() ? QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR") : message);
    m_prepareWidget->showWidget(KcPrepareAppWidget::DIALOG_NETWORKERROR);
    m_prepareWidget->raise();
}
