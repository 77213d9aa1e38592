/*
 * Flattens a parameter to text, so that a handler reads 5 and "5" alike, whether it came from a
 * query or a JSON body.
 */
#include "kcservicerequest.h"

#include <QJsonArray>
#include <QJsonDocument>

QString KcServiceRequest::param(const QString& name) const
{
    const QJsonValue value = params.value(name);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return value.toVariant().toString();
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default:
        // Null and missing parameters both end here; hasParam() tells them apart.
        return QString();
    }
}
