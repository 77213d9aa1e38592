#pragma once

#include "wirehub_global.h"
#include "ikcnetworkmanager.h"
#include "kcloginwindow.h"
#include "wirehubtypes.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>



// Keeps the account values ("uid", "mobile", ...) in an owner-only settings file and carries the
// sign-in state signals.
class WIREHUB_EXPORT KcLoginManager : public QObject, public IKcLoginManager
{
    Q_OBJECT
public:
    explicit KcLoginManager(QObject* parent = nullptr);

    QObject* getObject() override { return this; }
    QJsonObject getUserInfo() override;
    QString getValue(QString key) override;
    void closeLoginWindow() override;
    void setValue(QString key, QString value) override;
    void showLoginWindow(QJsonObject pageInfo, QList<QWidget*> pages, int flag) override;
    void setIPC(KcIPC* ipc) override;

    // <program data>/VaronClass/Wirehub/login.ini
    static QString settingsFilePath();
    KcIPC* ipc() const { return m_ipc; }
    QJsonObject pageInfo() const { return m_pageInfo; }
    // The open login window, or null.
    KcLoginWindow* loginWindow() const { return m_window; }

public slots:
    // The IM client saw a newer sign-in of this classroom's user: reported as that login state.
    void slotSignedInElsewhere();

signals:
    void sglLoginStateChanged(LoginState state);
    void sglLoginWindowState(bool closed);

private:
    bool prepareSettingsFile(const QString& path);

    QString m_settingsPath;
    QJsonObject m_pageInfo;
    QList<QPointer<QWidget>> m_pages;
    QPointer<KcLoginWindow> m_window;
    KcIPC* m_ipc = nullptr;
};
