/*
 * Backs the login interface with a JSON object: what setValue stores, getValue reads back, while
 * the window and IPC calls do nothing.
 */
#pragma once

#include "ikcnetworkmanager.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// A login manager that keeps its values in memory.
class FakeLoginManager : public QObject, public IKcLoginManager
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    QJsonObject getUserInfo() override { return QJsonObject(); }
    // A key that was never set gives an empty string.
    QString getValue(QString key) override { return m_values.value(key).toString(); }
    void closeLoginWindow() override {}
    void setValue(QString key, QString value) override { m_values.insert(key, value); }
    void showLoginWindow(QJsonObject, QList<QWidget*>, int) override {}
    void setIPC(KcIPC*) override {}

private:
    QJsonObject m_values;
};
