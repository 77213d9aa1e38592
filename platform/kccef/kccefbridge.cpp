/*
 * Passes page calls on to the browser's callback, adding the browser's id and the main frame's
 * number to an invoke. Without a callback an invoke is dropped and a query answers with an empty
 * text.
 */
#include "kccefbridge.h"

#include "ikccefcallback.h"
#include "kccefconstants.h"

#include <QCoreApplication>
#include <QDebug>

namespace {
// Calls come from page script: only the main frame has the bridge.
constexpr int MainFrameId = 0;
} // namespace

KcCefBridge::KcCefBridge(int browserId, QObject* parent)
    : QObject(parent)
    , m_browserId(browserId)
{
}

QString KcCefBridge::hostAddress() const
{
    const QCoreApplication* app = QCoreApplication::instance();
    // The property is declared CONSTANT, so the application must set the address before a page
    // connects.
    return app ? app->property(KcCefConstants::HostAddressProperty).toString() : QString();
}

void KcCefBridge::invoke(const QString& method, const QVariantList& arguments)
{
    if (method.isEmpty()) {
        qWarning() << "KcCef: a page call without a method name is dropped";
        return;
    }
    if (m_callBack)
        m_callBack->invokeMethodNotify(m_browserId, MainFrameId, method, arguments);
}

QString KcCefBridge::query(const QString& json)
{
    return m_callBack ? m_callBack->queryMethodNotify(json) : QString();
}
