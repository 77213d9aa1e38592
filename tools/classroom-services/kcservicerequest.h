#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// One request as the endpoints see it: its parameters merged from the query, a form body and
// the members of a JSON body (which keep their JSON types).
struct KcServiceRequest
{
    QString method;
    QString path;
    QJsonObject params;
    QByteArray body;

    // A parameter as text: strings as they are, numbers and bools written out, else empty.
    QString param(const QString& name) const;
    bool hasParam(const QString& name) const { return params.contains(name); }
};
