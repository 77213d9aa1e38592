#pragma once

#include "wirehub_global.h"
#include "ikcnetworkmanager.h"
#include "kchttpclient.h"

#include <QJsonObject>
#include <QObject>

// Reports user actions to the back end, fire and forget; a failed report is only logged.
class WIREHUB_EXPORT KcUserActionManager : public QObject, public IKcUserActionManager
{
    Q_OBJECT
public:
    explicit KcUserActionManager(QObject* parent = nullptr);

    QObject* getObject() override { return this; }
    // POSTs {"info": action, "uid", "time"} as JSON to "api/useraction/report".
    void sendUserAction(QJsonObject action) override;
    // The same with "name": name added.
    void sendUserAction(QString name, QJsonObject action) override;

    void setTransferTimeout(int ms) { m_client.setTransferTimeout(ms); }
    int pendingCount() const { return m_client.pendingCount(); }

private:
    void report(const QString& name, const QJsonObject& action);

    KcHttpClient m_client;
};
