#pragma once

#include "kccanvasipctexts.h"
#include "kcjsontext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One received text of the canvas channel, classified the same way by every receiver: a text that
// is no JSON object, or an empty one, is compared whole and exactly with the bare ids; otherwise
// its "eventid" is compared with the JSON ids. An id in the other form is not recognised.
// Members are read by name; missing or mistyped ones read as false, 0 or an empty text.
class KcCanvasIpcMessage
{
public:
    explicit KcCanvasIpcMessage(const QString& text)
    {
        m_object = KcJsonText::parse(text.toUtf8()).object();
        if (m_object.isEmpty()) {
            m_bare = true;
            for (const char* id : KcCanvasIpc::BareIds) {
                if (text == QLatin1String(id)) {
                    m_id = text;
                    break;
                }
            }
            return;
        }
        const QString eventId = textMember(KcCanvasIpc::EventIdKey);
        for (const char* id : KcCanvasIpc::JsonIds) {
            if (eventId == QLatin1String(id)) {
                m_id = eventId;
                break;
            }
        }
    }

    // The recognised id, or an empty text when the text is to be ignored.
    const QString& id() const { return m_id; }
    bool is(const char* id) const { return !m_id.isEmpty() && m_id == QLatin1String(id); }
    bool isBare() const { return m_bare; }
    const QJsonObject& object() const { return m_object; }

    bool boolMember(const char* key) const { return m_object.value(QLatin1String(key)).toBool(false); }
    int intMember(const char* key) const { return m_object.value(QLatin1String(key)).toInt(0); }
    QString textMember(const char* key) const { return m_object.value(QLatin1String(key)).toString(); }
    QJsonObject objectMember(const char* key) const { return m_object.value(QLatin1String(key)).toObject(); }

private:
    QJsonObject m_object;
    QString m_id;
    bool m_bare = false;
};
