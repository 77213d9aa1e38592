/*
 * Keeps user actions in two lists according to the overload used, named ones as name and payload
 * pairs and the rest as bare payloads, each in call order.
 */
#pragma once

#include "ikcnetworkmanager.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// Records what the user-action controller reports.
class RecordingUserActionManager : public QObject, public IKcUserActionManager
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    void sendUserAction(QJsonObject action) override { m_unnamed.append(action); }
    void sendUserAction(QString name, QJsonObject action) override { m_reports.append({name, action}); }

    const QList<QPair<QString, QJsonObject>>& reports() const { return m_reports; }
    const QList<QJsonObject>& unnamed() const { return m_unnamed; }

private:
    // The order between a named and an unnamed report is not kept.
    QList<QPair<QString, QJsonObject>> m_reports;
    QList<QJsonObject> m_unnamed;
};
