/*
 * Runs an account sign-in in the network centre's login window and turns its outcome into signals.
 * showLogin subscribes to the login manager and opens the window with an enrolment page added. A
 * signed-in state then leads to sendAccountRequest, whose reply reaches sltRequestReturn and, when
 * it names a classroom, is stored in application properties before success is announced. showLogin
 * has to come first, as it fills the pointers that the later steps test.
 */
#include "kccommonlogin.h"

#include "ikcnetworkmanager.h"
#include "kcloginwidget.h"
#include "kcsigninreply.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonObject>

namespace {

constexpr int kRequestTimeoutMs = 15000;

// Gives 1.0 when the "scalefactor" property is absent, not a number or not positive, so the page
// gets no zero or negative scale.
double appScaleFactor()
{
    bool ok = false;
    const double scale = QCoreApplication::instance()->property("scalefactor").toDouble(&ok);
    return ok && scale > 0.0 ? scale : 1.0;
}

} // namespace

KcCommonlogin::KcCommonlogin(QWidget* parent)
    : QWidget(parent)
    , m_scale(appScaleFactor())
{
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(kRequestTimeoutMs);
    connect(&m_requestTimer, &QTimer::timeout, this, &KcCommonlogin::slotTimeOut);
}

void KcCommonlogin::showLogin(IKcNetWorkManager* manager)
{
    m_manager = manager;
    if (!m_manager)
        return;
    m_requester = m_manager->getHttpRequester();
    m_loginManager = m_manager->getLoginManager();
    if (!m_loginManager) {
        qWarning() << "KcCommonlogin: the network centre has no login manager";
        return;
    }
    QObject* loginObject = m_loginManager->getObject();
    // Connected by name because the interface hands out a plain QObject. Qt::UniqueConnection
    // keeps a second showLogin from delivering each state twice.
    connect(loginObject, SIGNAL(sglLoginStateChanged(LoginState)), this, SLOT(slotLoginStateChanged(LoginState)),
            Qt::UniqueConnection);
    connect(loginObject, SIGNAL(sglLoginWindowState(bool)), this, SLOT(slotCloseWindow(bool)), Qt::UniqueConnection);

    // May be empty; value(0) below then gives an empty text, where first() would fail.
    const QStringList imageDirs = QDir::searchPaths(QStringLiteral("imageDir"));
    const QJsonObject pageInfo{
            {"scalefactor", m_scale},
            {"inputMoreInfoAfterLogin", true},
            {"leftPageInfo", QJsonObject{{"backgroudImage", QStringLiteral("file:///") + imageDirs.value(0)
                                                                    + QStringLiteral("/ID_LOGIN.png")},
                                         {"title", QString()}}},
            {"style", QJsonObject{{"styleID", "2"},
                                  {"color", "#1890FF"},
                                  {"hoverColor", "#2F9BFF"},
                                  {"pressColor", "#2089E9"},
                                  {"disableColor", "#B7B7B7"}}},
            {"appname", "VaronClass"},
    };

    auto* page = new KcLoginWidget(nullptr, m_scale);
    page->setIKcNetWorkManager(m_manager);
    page->initWidget();
    page->setWindowTitle(QObject::tr("ID_OFFICIAL_VERSION"));
    connect(page, &KcLoginWidget::signalRegeditSuccess, this, &KcCommonlogin::signalRegeditSuccess);
    // A QPointer, so enrolmentPage() turns null once the page is deleted, whoever deletes it.
    m_enrolmentPage = page;

    m_loginManager->showLoginWindow(pageInfo, QList<QWidget*>{page}, 0);
}

void KcCommonlogin::closeLogin()
{
    if (m_loginManager)
        m_loginManager->closeLoginWindow();
}

void KcCommonlogin::slotLoginStateChanged(LoginState state)
{
    qDebug() << "------KcLogin" << int(state);
    // Only a sign-in ends the wait for one: after "signed in elsewhere" the user may sign in again.
    if (state != LoginStateSignedIn || !m_requester)
        return;
    // One sign-in leads to one request: later state changes are not heard until showLogin connects
    // again.
    if (m_loginManager) {
        disconnect(m_loginManager->getObject(), SIGNAL(sglLoginStateChanged(LoginState)), this,
                   SLOT(slotLoginStateChanged(LoginState)));
    }
    sendAccountRequest();
}

void KcCommonlogin::slotOfficalVersionClicked(QJsonObject params)
{
    if (params.value("index").toString() == QLatin1String("2") && m_requester)
        sendAccountRequest();
}

void KcCommonlogin::sendAccountRequest()
{
    const QJsonObject userInfo = m_loginManager ? m_loginManager->getUserInfo() : QJsonObject();
    qDebug() << "get deceive info by user";
    // Connected before sending, so that a reply delivered at once is not lost.
    connectRequester(true);
    m_requester->sendRequestEx({{QStringLiteral("mobile"), userInfo.value("mobile").toString()}},
                               QString::fromLatin1(AccountApi), QCoreApplication::instance()->property("HostAddress").toString(), 0);
    // A second request during the wait does not extend it: the guard counts from the first.
    if (!m_requestTimer.isActive())
        m_requestTimer.start();
}

// Listens to the requester only while a reply is awaited. m_requesterConnected makes repeated
// calls harmless: two sends before a reply still leave one connection, so the reply is handled
// once.
void KcCommonlogin::connectRequester(bool on)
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

void KcCommonlogin::sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    if (mark != QLatin1String(AccountApi))
        return;
    // The wait ends for a refusal as well as for a success, so no timeout follows an answer.
    connectRequester(false);
    m_requestTimer.stop();
    if (!jsonObj.value("success").toBool()) {
        // The window stays open: the user can enrol this computer on the added page or give up.
        qInfo() << "KcCommonlogin: the account has no classroom, errCode" << KcSignInReply::errCode(jsonObj)
                << jsonObj.value("message").toString();
        return;
    }
    const QJsonObject data = jsonObj.value("data").toObject();
    const QString uid = KcSignInReply::uid(data.value("e_code"));
    // Checked before any property is set, so a refused reply leaves the earlier identity
    // untouched.
    if (uid.isEmpty()) {
        qWarning() << "KcCommonlogin: the account's classroom has no usable uid";
        emit sigLoginFailed(jsonObj.value("message").toString().trimmed());
        return;
    }
    // Set before the signal, so that a directly connected receiver already finds the new identity.
    QCoreApplication::instance()->setProperty("uid", uid);
    QCoreApplication::instance()->setProperty("defaultSchoolName", data.value("s_name").toString());
    QCoreApplication::instance()->setProperty("defaultClassRoomName", data.value("c_name").toString());
    emit sigLoginSucessed(true);
}

// Either value of bClose ends in sigLoginSucessed(false). The connection is dropped first, so
// further window states are not reported.
void KcCommonlogin::slotCloseWindow(bool bClose)
{
    Q_UNUSED(bClose)
    if (m_loginManager) {
        disconnect(m_loginManager->getObject(), SIGNAL(sglLoginWindowState(bool)), this, SLOT(slotCloseWindow(bool)));
    }
    emit sigLoginSucessed(false);
}

// Drops the requester connection before announcing the timeout, so a late reply cannot report a
// success afterwards.
void KcCommonlogin::slotTimeOut()
{
    m_requestTimer.stop();
    connectRequester(false);
    emit sigGetTimeOut();
}
