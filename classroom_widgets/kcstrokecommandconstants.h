#pragma once

// Stroke commands, batches and their pacing.
namespace KcStrokeCommandConstants {

constexpr const char* KeyCmdArr = "cmdarr";
constexpr const char* KeyWidthScale = "widthScale";
constexpr const char* KeyHeightScale = "heightScale";
constexpr const char* KeyType = "m_type";
constexpr const char* KeyX = "x";
constexpr const char* KeyY = "y";
constexpr const char* KeyUid = "uid";
constexpr const char* KeyOid = "oid";
constexpr const char* KeyColor = "Color";
constexpr const char* KeyItemId = "ItemID";

constexpr const char* TypeDown = "D";
constexpr const char* TypeMove = "M";
constexpr const char* TypeUp = "U";
constexpr const char* TypeEnd = "R";
constexpr const char* TypeDeleteStroke = "dels";
constexpr const char* TypeDeleteAll = "del_as";
constexpr const char* TypeDeleteOthers = "del_os";
constexpr const char* TypeDeleteOwn = "del_ss";

constexpr const char* ItemSmoothStroke = "ID_ITEM_STROKE_SMOOTH";
constexpr const char* PluginFoundation = "FoundationPlugin";
constexpr const char* PluginStrokes = "StrokesPlugin";
constexpr const char* ModuleNetSmooth = "ID_MODULE_NET_SMOOTH";
constexpr const char* ModuleNetDelete = "ID_MODULE_NET_DELETE";
constexpr const char* ModulePropertyCanvas = "Canvas";
constexpr const char* ItemPropertyId = "ID";
constexpr const char* ItemPropertyIsStroke = "isStroke";
// Uid and oid of a stroke item's "ID"; only its start is anchored.
constexpr const char* StrokeIdPattern = "^V(\\d+):(\\d+),(\\d+)";
constexpr const char* GraphicsItemIid = "org.qt-project.Qt.QGraphicsItem";

// One batch per cycle of this length; a wake-up this close to its end sends at once.
constexpr int BatchCycleMs = 50;
constexpr int BatchSlackMs = 2;

} // namespace KcStrokeCommandConstants
