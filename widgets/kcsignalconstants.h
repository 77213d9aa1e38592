#pragma once

// Sizes (design pixels), styles and keys of the network-quality panel.
namespace KcSignalConstants {

constexpr int kFrameWidth = 336;
constexpr int kFrameHeight = 196;
constexpr int kShadowWidth = 8; // also the corner radius
constexpr int kShadowAlphaStart = 40;
constexpr int kShadowAlphaStep = 10;
constexpr int kRowHeight = 22;
constexpr int kCloseSize = 24;
constexpr int kFontSize = 14;
constexpr char kLabelName[] = "sharelbl";
constexpr char kLabelStyle[] = "QLabel#sharelbl{font-size:%1px;font-family:Microsoft YaHei;color:#333333;}";
constexpr char kSeparatorStyle[] = "QFrame{margin-left:%1px;margin-right:%2px;background-color:#D9D9D9;}";
constexpr char kRateFormat[] = "%1 kb/s";

constexpr char kDuration[] = "duration";
constexpr char kTxBytes[] = "txBytes";
constexpr char kRxBytes[] = "rxBytes";

} // namespace KcSignalConstants
