#pragma once

// Keys, images and styles of the video tile, its renderer and its network-error page.
namespace KcVideoTileConstants {

constexpr char kPropSystemSleeping[] = "isSystemSleeping";

constexpr char kPlaceholderName[] = "videoPlaceholder";
constexpr char kPlaceholderStyle[] = "background-color:#e5e5e5;border-image: url(%1)";
constexpr char kPlaceholderImage[] = "imageDir:/ID_VIDEO_DEFAULT.png";

// Signals of a participant object, by signature: the tile does not link the engine.
constexpr char kSignalFrameRef[] = "signalVideoFrame(KcFrameRef)";
constexpr char kSignalUserStatus[] = "signalUserStatus(UserStatus)";

// Network-error page
constexpr char kAnomalyStyle[] =
    "QLabel{font-family: Microsoft YaHei;font-size: %1px;color: #666666;text-align: center;}";
constexpr char kNetworkErrorImage[] = "imageDir:/homemainui/ID_NETWORK_ERROR.png";
constexpr char kLoadingMovie[] = "imageDir:/ID_QR_LOAD.gif";

} // namespace KcVideoTileConstants
