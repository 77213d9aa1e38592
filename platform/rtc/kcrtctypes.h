/*
 * Holds the constants and plain records that pass between an application and the engine. Calls
 * return an ErrorCode, so a caller can test for non-zero. The records carry borrowed pointers and
 * plain numbers with usable defaults; they own nothing and check nothing, so ranges are enforced
 * by the engine call that takes them.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Plain types of the RTC engine: codes, ids and the records its operations take.
namespace kcrtc {

using UserId = unsigned int;

// Results: 0 success, negative failure.
enum ErrorCode : int {
    ErrOk = 0,
    ErrFailed = -1,
    ErrInvalidArgument = -2,
    ErrNotReady = -3,
    ErrNotSupported = -4,
    ErrRefused = -5,
    ErrNotInitialized = -7,
    ErrJoinChannelRejected = -17,
    ErrLeaveChannelRejected = -18,
    ErrInvalidAppId = -101,
    ErrInvalidChannelName = -102,
};

// Buffer size for device names and ids (zero-terminated).
constexpr int kMaxDeviceIdLength = 512;
// Longest channel name in bytes.
constexpr int kMaxChannelNameLength = 64;
// Longest data-stream message in bytes.
constexpr int kMaxStreamMessageLength = 1024;

// Selects the object that queryInterface creates; an id outside this list gives ErrInvalidArgument
// and a null pointer.
enum InterfaceId : int {
    InterfaceAudioDeviceManager = 1,
    InterfaceVideoDeviceManager = 2,
    InterfaceParameter = 3,
    InterfaceMediaEngine = 4,
};

enum ChannelProfile : int {
    ChannelProfileCommunication = 0,
    ChannelProfileLiveBroadcasting = 1,
};

enum ClientRole : int {
    ClientRoleBroadcaster = 1,
    ClientRoleAudience = 2,
};

enum UserOfflineReason : int {
    UserOfflineQuit = 0,
    UserOfflineDropped = 1,
    UserOfflineBecomeAudience = 2,
};

enum RenderMode : int {
    RenderModeHidden = 1,
    RenderModeFit = 2,
};

enum VideoPixelFormat : int {
    VideoPixelUnknown = 0,
    VideoPixelI420 = 1,
};

// The values have a gap at 2, so they cannot serve as array indexes.
enum MediaDeviceType : int {
    AudioPlayoutDevice = 0,
    AudioRecordingDevice = 1,
    VideoCaptureDevice = 3,
};

enum MediaDeviceState : int {
    MediaDeviceStateActive = 1,
    MediaDeviceStateDisabled = 2,
    MediaDeviceStateNotPresent = 4,
    MediaDeviceStateUnplugged = 8,
};

// Compatible bitrate: the engine picks one for the size and rate.
constexpr int kStandardBitrate = 0;
constexpr int kCompatibleBitrate = -1;
constexpr int kDefaultMinBitrate = -1;

// The engine accepts sides from 16 to 7680 and 1 to 60 frames per second; the bitrates are stored
// unchecked.
struct VideoEncoderConfiguration
{
    int width = 640;
    int height = 360;
    int frameRate = 15;
    int bitrate = kStandardBitrate;
    int minBitrate = kDefaultMinBitrate;
    int orientationMode = 0; // 0 adaptive
};

using WindowId = std::uintptr_t;

// For remote video uid must name a user: setupRemoteVideo refuses 0.
struct VideoCanvas
{
    WindowId view = 0;
    int renderMode = RenderModeFit;
    UserId uid = 0;
};

// The order is top, left, bottom, right, which matters for brace initialisation: {0, 0, 720, 1280}
// is 1280 wide and 720 high.
struct Rect
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The engine fills txKBitRate and rxKBitRate as the sum of their audio and video parts, and counts
// the local user in userCount.
struct RtcStats
{
    unsigned duration = 0; // seconds in the channel
    unsigned txBytes = 0;
    unsigned rxBytes = 0;
    unsigned short txKBitRate = 0;
    unsigned short rxKBitRate = 0;
    unsigned short rxAudioKBitRate = 0;
    unsigned short txAudioKBitRate = 0;
    unsigned short rxVideoKBitRate = 0;
    unsigned short txVideoKBitRate = 0;
    unsigned userCount = 0;
};

struct AudioVolumeInfo
{
    UserId uid = 0;
    unsigned volume = 0; // 0..255
};

struct VideoCompositingRegion
{
    UserId uid = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    int zOrder = 0;
    double alpha = 1.0;
    int renderMode = RenderModeHidden;
};

// regions must point to regionCount entries and may be null only when the count is 0. appData goes
// with its length, not a terminator.
struct VideoCompositingLayout
{
    int canvasWidth = 0;
    int canvasHeight = 0;
    const char* backgroundColor = nullptr;
    const VideoCompositingRegion* regions = nullptr;
    int regionCount = 0;
    const char* appData = nullptr;
    int appDataLength = 0;
};

// configPublisher requires a non-empty publishUrl and a positive width and height; the other
// strings may be null.
struct PublisherConfiguration
{
    int width = 0;
    int height = 0;
    int framerate = 0;
    int bitrate = 0;
    int defaultLayout = 1;
    int lifecycle = 1;
    bool owner = true;
    int injectStreamWidth = 0;
    int injectStreamHeight = 0;
    const char* injectStreamUrl = nullptr;
    const char* publishUrl = nullptr;
    const char* rawStreamUrl = nullptr;
    const char* extraInfo = nullptr;
};

class IRtcEngineEventHandler;

struct RtcEngineContext
{
    IRtcEngineEventHandler* eventHandler = nullptr;
    const char* appId = nullptr; // 32 hexadecimal digits
};

} // namespace kcrtc
