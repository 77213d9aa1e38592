/*
 * Receives notifications from the embedded browser and passes on those the program uses. Method
 * calls from a page and a finished load become signals, a query is answered directly through its
 * return value, and the remaining browser events are ignored.
 */
#include "kccefcallback.h"

#include "kccoursepageconstants.h"
#include "kcjsontext.h"
#include "kckeystate.h"

#include <QJsonDocument>
#include <QJsonObject>

KcCefCallBack::KcCefCallBack(QObject* parent)
    : QObject(parent)
{
}

void KcCefCallBack::browserCreatedNotify(int, int, const QString&) {}

void KcCefCallBack::browserClosedNotify() {}

void KcCefCallBack::titleChangedNotify(const QString&) {}

void KcCefCallBack::setCallBackInfo(int value, const QString& first, const QString& second)
{
    m_value = value;
    m_first = first;
    m_second = second;
}

void KcCefCallBack::invokeMethodNotify(int browserId, int frameId, const QString& method,
                                       const QVariantList& arguments)
{
    emit signalInvokeMethodNotify(browserId, frameId, method, arguments);
}

QString KcCefCallBack::queryMethodNotify(const QString& json)
{
    const QJsonObject query = KcJsonText::parse(json.toLocal8Bit()).object();
    // The key state is read only for a caps-lock query. Caps lock off and any other query give the
    // same empty answer.
    if (query.value(QLatin1String(KcCoursePageConstants::QueryFunctionKey)).toString()
                == QLatin1String(KcCoursePageConstants::QueryCapState)
        && KcKeyState::isCapsLockOn())
        return QLatin1String(KcCoursePageConstants::AnswerCapLockOn);
    return QString();
}

void KcCefCallBack::loadProgressNotify(double progress)
{
    // An exact comparison: 0.99 emits nothing, and each report of 1.0 emits the signal again.
    if (progress == 1.0)
        emit sigLoadOver();
}
