#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reads the members of an engine event message {"type", "property": {...}}: a member that is
// missing or of another type reads as 0, false or empty.
class KcEngineEventMessage
{
public:
    explicit KcEngineEventMessage(const QJsonObject& info);

    // "property"."uid" when it is a uid number, else 0.
    quint32 uid() const;
    int number(const char* key) const;
    bool flag(const char* key) const;
    QString text(const char* key) const;
    // The top-level "type".
    QString topType() const;

    // A uid given as decimal text or as a whole JSON number within 32 bits.
    static bool toUid(const QJsonValue& value, quint32* uid);
    static bool decimalUid(const QString& text, quint32* uid);

private:
    QJsonObject m_info;
    QJsonObject m_property;
};
