/*
 * Turns C-string keys and values into QString and QJsonValue and hands them to the sink. Each
 * setter follows the same order: record the call, return a scripted fault if there is one, check
 * the arguments, then deliver. Refused arguments therefore still appear in the call log, while a
 * fault keeps the sink from being reached.
 */
#include "rtcparameters.h"

#include "kcrtctypes.h"
#include "rtccalllog.h"
#include "rtclog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kcrtc {

namespace {

bool validKey(const char* key)
{
    return key && *key;
}

} // namespace

RtcParameters::RtcParameters(RtcParameterSink* sink)
    : m_sink(sink)
{
}

// The object must come from new, and nobody may use it afterwards; the sink is not deleted with
// it.
void RtcParameters::release()
{
    delete this;
}

int RtcParameters::setBool(const char* key, bool value)
{
    if (int fault = RtcCallLog::instance().record("setBool", {rtcArg(key), rtcArg(value)}))
        return fault;
    if (!validKey(key))
        return ErrInvalidArgument;
    return m_sink->applyParameter(QString::fromUtf8(key), value);
}

int RtcParameters::setInt(const char* key, int value)
{
    if (int fault = RtcCallLog::instance().record("setInt", {rtcArg(key), rtcArg(value)}))
        return fault;
    if (!validKey(key))
        return ErrInvalidArgument;
    return m_sink->applyParameter(QString::fromUtf8(key), value);
}

int RtcParameters::setString(const char* key, const char* value)
{
    if (int fault = RtcCallLog::instance().record("setString", {rtcArg(key), rtcArg(value)}))
        return fault;
    // Only a null value is refused; an empty string is a valid value and reaches the sink.
    if (!validKey(key) || !value)
        return ErrInvalidArgument;
    return m_sink->applyParameter(QString::fromUtf8(key), QString::fromUtf8(value));
}

int RtcParameters::setObject(const char* key, const char* value)
{
    if (int fault = RtcCallLog::instance().record("setObject", {rtcArg(key), rtcArg(value)}))
        return fault;
    if (!validKey(key) || !value)
        return ErrInvalidArgument;
    // Any JSON value: wrapped so that scalars parse too.
    QJsonParseError error;
    // The text 5 becomes [5] and yields the number 5. An empty text gives no element and "1,2"
    // gives two, so the size check below refuses both.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + value + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
        qCWarning(lcKcRtc) << "parameter" << key << "is not one JSON value:" << error.errorString();
        return ErrInvalidArgument;
    }
    return m_sink->applyParameter(QString::fromUtf8(key), doc.array().at(0));
}

int RtcParameters::setParameters(const char* parameters)
{
    if (int fault = RtcCallLog::instance().record("setParameters", {rtcArg(parameters)}))
        return fault;
    if (!parameters)
        return ErrInvalidArgument;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(parameters), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcKcRtc) << "parameters are not a JSON object:" << error.errorString();
        return ErrInvalidArgument;
    }
    // One failing key does not stop the rest: the remaining keys are still applied and the first
    // error is returned. An empty object gives ErrOk.
    int result = ErrOk;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const int r = m_sink->applyParameter(it.key(), it.value());
        if (r != ErrOk && result == ErrOk)
            result = r;
    }
    return result;
}

} // namespace kcrtc
