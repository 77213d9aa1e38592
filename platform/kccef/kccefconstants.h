#pragma once

namespace KcCefConstants {

// The name of the bridge object on the page's web channel and in the page (window.kcBridge).
inline constexpr char BridgeObjectName[] = "kcBridge";
// The event the page receives on window once window.kcBridge is set.
inline constexpr char BridgeReadyEvent[] = "kcbridgeready";
// The folder, beside the resource folder, whose pages the view may show.
inline constexpr char WebFolderName[] = "web";
// Application property the bridge offers the page as "HostAddress".
inline constexpr char HostAddressProperty[] = "HostAddress";
// The web channel's own client script, built into Qt's WebChannel library.
inline constexpr char ChannelScriptResource[] = ":/qtwebchannel/qwebchannel.js";

} // namespace KcCefConstants
