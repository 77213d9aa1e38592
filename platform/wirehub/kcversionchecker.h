#pragma once

#include "wirehub_global.h"
#include "ikcnetworkmanager.h"
#include "kchttpclient.h"
#include "wirehubtypes.h"

#include <QJsonObject>
#include <QObject>

// Asks the back end whether a newer version of this program exists, and starts the updater.
// Each checkVersion is answered exactly once: sigAllVersionCheckResult or signalError.
class WIREHUB_EXPORT KcVersionChecker : public QObject, public IKcVersionChecker
{
    Q_OBJECT
public:
    explicit KcVersionChecker(QObject* parent = nullptr);

    QObject* getObject() override { return this; }
    // request: {"versionInfoFilePath", "openAfterInstall"}; both are handed on to the result.
    void checkVersion(QJsonObject request) override;
    // Starts VaroSoftwareUpdate from the updater folder, detached, with
    //   --version-info <path> --open-after-install <path> --result <result as compact JSON>.
    void startUpdate(QJsonObject result) override;

    // Where the updater lives; the program's folder by default.
    void setUpdaterDir(const QString& folder) { m_updaterDir = folder; }
    QString updaterDir() const;
    void setTransferTimeout(int ms) { m_client.setTransferTimeout(ms); }

signals:
    void signalError(ErrorInfo info);
    void sigAllVersionCheckResult(QJsonObject result);

private:
    void answer(const QJsonObject& request, KcHttpClient::Outcome outcome, const QJsonObject& reply);
    void fail(int code, const QString& message);

    KcHttpClient m_client;
    QString m_updaterDir;
};
