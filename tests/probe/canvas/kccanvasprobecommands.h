#pragma once

class KcProbeServer;

// The canvas probe's generic commands on the program's widgets:
//   {"cmd": "windows"}: the visible top-level windows (class, objectName, title, geometry);
//   {"cmd": "property", "name"}: an application property;
//   {"cmd": "press"|"move"|"release", "view": class or object name, "x", "y"}: a left-button
//     mouse event at viewport coordinates on a QGraphicsView;
//   {"cmd": "click", "button": object name, class or "ID" property, "index" (optional, the n-th
//     visible match from 0)}: clicks a visible button, or presses and releases on a widget;
//   {"cmd": "items", "view": class or object name}: the scene's items ("ID", "isStroke", colour,
//     scene geometry).
namespace KcCanvasProbeCommands {
void install(KcProbeServer* server);
}
