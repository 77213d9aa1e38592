#pragma once

#include "irtcparameter.h"

#include <QJsonValue>
#include <QString>

namespace kcrtc {

// Where the parameter interface delivers each key and value.
class RtcParameterSink
{
public:
    virtual int applyParameter(const QString& key, const QJsonValue& value) = 0;

protected:
    ~RtcParameterSink() = default;
};

// The parameter interface handed out by queryInterface: parses the texts and passes each key to
// the engine.
class RtcParameters final : public IRtcParameter
{
public:
    explicit RtcParameters(RtcParameterSink* sink);

    void release() override;
    int setBool(const char* key, bool value) override;
    int setInt(const char* key, int value) override;
    int setString(const char* key, const char* value) override;
    int setObject(const char* key, const char* value) override;
    int setParameters(const char* parameters) override;

private:
    RtcParameterSink* m_sink;
};

} // namespace kcrtc
