#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Asks a real program's test probe (its local socket in the program's runtime folder), one
// request line and one answer line per call. A socket not yet listening is tried again until
// connectTimeoutMs passed: a program on a loaded machine may not have reached its probe yet.
class KcProbeClient
{
public:
    // The probe socket of the program file named program in runtimeDir.
    KcProbeClient(const QString& runtimeDir, const QString& program, int connectTimeoutMs = 30000,
                  int answerTimeoutMs = 10000);

    // The answer object; {} (with a warning) when none came.
    QJsonObject ask(const QJsonObject& request) const;
    bool ok(const QJsonObject& request) const;

    // The stroke items of the page shown in the view, as "uid,oid" in the page's order.
    QStringList strokes(const QString& view) const;
    // The scene bounding rectangles ("x", "y", "width", "height") of the stroke items "uid,oid".
    QList<QJsonObject> strokeGeometries(const QString& view, const QString& key) const;

private:
    QList<QJsonObject> strokeItems(const QString& view) const;

    QString m_socketPath;
    int m_connectTimeoutMs;
    int m_answerTimeoutMs;
};
