#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

class IKcCefCallBack;

// The object the page sees as window.kcBridge: forwards its calls to the browser's callback.
class KcCefBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString HostAddress READ hostAddress CONSTANT)

public:
    KcCefBridge(int browserId, QObject* parent = nullptr);

    void setCallBack(IKcCefCallBack* callBack) { m_callBack = callBack; }
    QString hostAddress() const;

    Q_INVOKABLE void invoke(const QString& method, const QVariantList& arguments);
    Q_INVOKABLE QString query(const QString& json);

private:
    int m_browserId = 0;
    IKcCefCallBack* m_callBack = nullptr;
};
