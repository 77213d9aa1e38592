#pragma once

#include <QJsonObject>
#include <QString>

// Builds the classroom event message {"eventid", "from": "ID_APP_PLEXROOM", "platform": "windows",
// "property"}; without a property the member is left out.
QJsonObject kcEventMessage(const QString& eventId);
QJsonObject kcEventMessage(const QString& eventId, const QJsonObject& property);
