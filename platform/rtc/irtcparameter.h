#pragma once

namespace kcrtc {

// The engine's private parameters (query InterfaceParameter): keys with JSON values. Values are
// kept and the ones the engine knows take effect at once. Release after use.
class IRtcParameter
{
public:
    virtual void release() = 0;
    virtual int setBool(const char* key, bool value) = 0;
    virtual int setInt(const char* key, int value) = 0;
    virtual int setString(const char* key, const char* value) = 0;
    // value: a JSON text.
    virtual int setObject(const char* key, const char* value) = 0;
    // One JSON object text; each member is a key and its value.
    virtual int setParameters(const char* parameters) = 0;

protected:
    virtual ~IRtcParameter() = default;
};

} // namespace kcrtc
