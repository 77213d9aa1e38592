#pragma once

// Names and values of the whiteboard frame shared by its classes.
namespace KcSlatecoreConstants {

constexpr const char* PluginFoundation = "FoundationPlugin";
constexpr const char* PluginStrokes = "StrokesPlugin";
// Base names of the plug-in paths that select the built-in plug-ins.
constexpr const char* PluginFileFoundation = "Foundation";
constexpr const char* PluginFileStrokes = "Strokes";

constexpr const char* ModuleNetSmooth = "ID_MODULE_NET_SMOOTH";
constexpr const char* ModuleNetDelete = "ID_MODULE_NET_DELETE";
constexpr const char* ToolSmoothStroke = "ID_ITEM_STROKE_SMOOTH";
constexpr const char* ToolDeleteItem = "ID_ITEM_DELETE_ITEM";
constexpr const char* CommandDeleteAll = "ID_ITEM_DELETE_ALL";

constexpr const char* ItemTypeSmoothStroke = "ID_ITEM_STROKE_SMOOTH";

constexpr const char* PropertyCanvas = "Canvas";
constexpr const char* PropertyColor = "Color";
constexpr const char* PropertyWidth = "Width";
constexpr const char* PropertyId = "ID";
constexpr const char* PropertyIsStroke = "isStroke";

// Stroke command members.
constexpr const char* KeyType = "m_type";
constexpr const char* KeyX = "x";
constexpr const char* KeyY = "y";
constexpr const char* KeyUid = "uid";
constexpr const char* KeyOid = "oid";
constexpr const char* KeyColor = "Color";
constexpr const char* KeyWidth = "Width";
constexpr const char* TypeDown = "D";
constexpr const char* TypeMove = "M";
constexpr const char* TypeUp = "U";
constexpr const char* TypeDeleteStroke = "dels";

// Stroke item JSON members.
constexpr const char* KeyItemType = "Type";
constexpr const char* KeyItemId = "ID";
constexpr const char* KeyItemPoints = "Points";

// Canvas flags (IKcCanvasOptions): 1 draws strokes antialiased, 16 keeps the view free of scroll bars.
constexpr int CanvasFlagAntialiasing = 0x01;
constexpr int CanvasFlagNoScrollBars = 0x10;

constexpr double DefaultPenWidth = 3.0;
// Half the side of the square the stroke eraser touches, in canvas pixels.
constexpr double EraserReach = 4.0;

} // namespace KcSlatecoreConstants
