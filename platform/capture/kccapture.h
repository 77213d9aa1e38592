#pragma once

#include "kccapture_global.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Camera capture for the booth camera: one device list over the back ends (V4L2 for real cameras,
// a synthetic one for tests and the demo). A device is opened as a session, given one of its
// capabilities as the format and started; each captured sample (still compressed or packed, as the
// camera sends it) reaches the sample callback on the session's own thread.
namespace KcCapture {

// FourCC as the camera reports it ('M','J','P','G' -> 0x47504A4D).
constexpr std::uint32_t fourCC(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | (std::uint32_t(std::uint8_t(b)) << 8)
           | (std::uint32_t(std::uint8_t(c)) << 16) | (std::uint32_t(std::uint8_t(d)) << 24);
}
constexpr std::uint32_t FourCC_MJPG = fourCC('M', 'J', 'P', 'G');
constexpr std::uint32_t FourCC_YUY2 = fourCC('Y', 'U', 'Y', '2');

struct Capability
{
    std::uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    double fps = 0.0;
};

struct DeviceInfo
{
    QString id;   // stable: what the settings keep and open() takes
    QString name; // shown to the user
};

// Results of open() and setFormat(); 0 is success.
enum Result {
    Ok = 0,
    NoDevices = -2,     // no camera at all
    UnknownDevice = -5, // no camera with that id
    OpenRefused = -10,  // the camera exists but cannot be opened (busy, no permission)
    FormatRefused = -12,
};

// One opened camera. Destroying it stops and closes the camera.
class KCCAPTURE_EXPORT IKcCaptureSession
{
public:
    // data is valid only during the call.
    using SampleCallback = std::function<void(const std::uint8_t* data, int length)>;
    // A real error while streaming (the camera went away, an I/O error); no samples follow.
    using ErrorCallback = std::function<void(const QString& message)>;

    virtual ~IKcCaptureSession() = default;
    virtual QString deviceId() const = 0;
    // In the order the camera lists them.
    virtual QList<Capability> capabilities() const = 0;
    virtual int setFormat(const Capability& format) = 0;
    // Starts streaming on a thread of the session; false when the camera will not stream (the
    // error callback is not called for that).
    virtual bool start(SampleCallback onSample, ErrorCallback onError) = 0;
    // Returns after the last callback has returned; no callback runs afterwards. Idempotent.
    virtual void stop() = 0;
    virtual bool isStreaming() const = 0;
};

// Every camera of every back end, the synthetic ones first.
KCCAPTURE_EXPORT QList<DeviceInfo> devices();
// result gets one of Result (NoDevices when no back end has any camera).
KCCAPTURE_EXPORT std::unique_ptr<IKcCaptureSession> open(const QString& deviceId, int* result);

} // namespace KcCapture
