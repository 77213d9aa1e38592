/*
 * Builds the two forms of answer, a JSON envelope or plain text; a non-empty contentType tells the
 * server to send rawBody instead of body.
 */
#include "kcservicereply.h"

KcServiceReply KcServiceReply::ok(const QJsonValue& data, const QString& message)
{
    KcServiceReply reply;
    reply.body = QJsonObject{{"success", true}, {"message", message}, {"data", data}, {"errCode", 0}};
    return reply;
}

KcServiceReply KcServiceReply::fail(int errCode, const QString& message, int httpStatus, const QJsonObject& extra)
{
    KcServiceReply reply;
    reply.httpStatus = httpStatus;
    // The extra members go in first, so that a clash such as an extra "message" is overwritten by
    // the usual one.
    reply.body = extra;
    reply.body.insert("success", false);
    reply.body.insert("message", message);
    reply.body.insert("data", QJsonValue(QJsonValue::Null));
    reply.body.insert("errCode", errCode);
    return reply;
}

KcServiceReply KcServiceReply::text(const QByteArray& body, int httpStatus)
{
    KcServiceReply reply;
    reply.httpStatus = httpStatus;
    reply.contentType = QByteArrayLiteral("text/plain; charset=utf-8");
    reply.rawBody = body;
    return reply;
}
