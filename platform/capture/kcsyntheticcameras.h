#pragma once

#include "kccapture.h"
#include "kctestcard.h"

namespace KcCapture {

// A camera of the synthetic back end: it streams the test card (KcTestCard) in each of its
// capabilities, MJPG as real JPEG pictures and YUY2 as packed bytes, at the capability's rate.
struct KcSyntheticCamera
{
    QString id;
    QString name;
    QList<Capability> capabilities; // MJPG and YUY2 only
};

// What an armed camera does wrong. Faults stay armed until disarmed; a running session sees a
// change at its next sample.
enum class KcSyntheticFault {
    OpenRefused,   // open() answers OpenRefused
    FormatRefused, // setFormat() answers FormatRefused
    DeviceLost,    // after `parameter` samples of a start: the error callback, streaming ends
    TruncatedJpeg, // every sample cut to `parameter` bytes (0: to half its length)
    OtherSize,     // every sample is a picture of half the format's width and height
    Oversized,     // every sample is `parameter` + 1 bytes long (a JPEG padded after its end)
    Stall,         // no samples: while armed (`parameter` 0), else for `parameter` ms, then disarmed
};

// The synthetic back end's cameras and faults, for tests and the demo. Thread-safe.
//
// Cameras come from add() and from the environment variable KC_SYNTHETIC_CAMERAS, re-read at
// every listing: cameras separated by ";", each "id|name|capability,capability,...", a
// capability "FOURCC:WIDTHxHEIGHT@FPS" with FOURCC MJPG or YUY2 and an even width, for example
//   KC_SYNTHETIC_CAMERAS="synthetic-booth|Synthetic Booth Camera|MJPG:1920x1080@30,YUY2:640x480@30"
// A malformed camera is logged and skipped. Cameras added here come first; an environment camera
// with the id of an added one is left out.
class KCCAPTURE_EXPORT KcSyntheticCameras
{
public:
    static constexpr char EnvironmentVariable[] = "KC_SYNTHETIC_CAMERAS";

    // Adds the camera, or replaces the one of the same id.
    static void add(const KcSyntheticCamera& camera);
    static void remove(const QString& id);
    // Removes every added camera and disarms every fault.
    static void reset();
    static QList<KcSyntheticCamera> cameras();
    static bool find(const QString& id, KcSyntheticCamera* camera);

    static void arm(const QString& id, KcSyntheticFault fault, int parameter = 0);
    static void disarm(const QString& id, KcSyntheticFault fault);
    // parameter gets the armed fault's parameter.
    static bool isArmed(const QString& id, KcSyntheticFault fault, int* parameter = nullptr);

    // The environment variable's format; bad cameras are logged and left out.
    static QList<KcSyntheticCamera> parse(const QString& text);
};

} // namespace KcCapture
