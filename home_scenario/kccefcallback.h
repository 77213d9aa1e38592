#pragma once

#include "ikccefcallback.h"
#include "kcscenariomain_global.h"

#include <QObject>

// The program's side of the course page's browser: page calls become signals for the page
// area, and the page's Caps Lock query is answered from the keyboard state.
class KCSCENARIOMAIN_EXPORT KcCefCallBack : public QObject, public IKcCefCallBack
{
    Q_OBJECT
    Q_INTERFACES(IKcCefCallBack)

public:
    explicit KcCefCallBack(QObject* parent = nullptr);

    void browserCreatedNotify(int browserId, int frameId, const QString& url) override;
    void browserClosedNotify() override;
    void titleChangedNotify(const QString& title) override;
    void setCallBackInfo(int value, const QString& first, const QString& second) override;
    void invokeMethodNotify(int browserId, int frameId, const QString& method,
                            const QVariantList& arguments) override;
    QString queryMethodNotify(const QString& json) override;
    void loadProgressNotify(double progress) override;

    int callBackValue() const { return m_value; }

signals:
    void sigLoadOver();
    void signalInvokeMethodNotify(int browserId, int frameId, QString method, QVariantList arguments);

private:
    int m_value = -1;
    QString m_first;
    QString m_second;
};
