#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The back end's answer: {"success", "message", "data", "errCode"} and the HTTP status it goes with;
// or, for the few services that answer plain text, that text.
struct KcServiceReply
{
    int httpStatus = 200;
    QJsonObject body;
    // Set by text(): the answer is rawBody as it is, not the JSON body.
    QByteArray contentType;
    QByteArray rawBody;

    static KcServiceReply ok(const QJsonValue& data, const QString& message = QString());
    // A refusal; extra members (such as "erruid") are added beside the four usual ones.
    static KcServiceReply fail(int errCode, const QString& message, int httpStatus = 200,
                               const QJsonObject& extra = QJsonObject());
    // A plain-text answer (such as a bare number).
    static KcServiceReply text(const QByteArray& body, int httpStatus = 200);
};
