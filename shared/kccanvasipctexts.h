#pragma once

// Texts on the IPC channel between the classroom program and the canvas program
// (KcIpcChannels::Canvas). Each id travels in one form only: as the whole text ("bare") or as the
// "eventid" of a compact JSON object; KcCanvasIpcMessage tells them apart for every receiver.
namespace KcCanvasIpc {

// Members of the JSON messages.
inline constexpr char EventIdKey[] = "eventid";
inline constexpr char CmdArrKey[] = "cmdarr";
inline constexpr char UidKey[] = "uid";
inline constexpr char NetCanvasPropKey[] = "NetCanvasProp";
inline constexpr char PropertyKey[] = "property";
inline constexpr char IsShowKey[] = "isShow";
inline constexpr char InitOpenKey[] = "initOpen";
inline constexpr char ProportionKey[] = "proportion";
inline constexpr char CanvasWidthKey[] = "canvasWidth";
inline constexpr char CanvasHeightKey[] = "canvasHeight";

// Request ids on the canvas program's command line, and its start replies (bare).
inline constexpr char SpeakerOpenNetCanvas[] = "ID_SPEAKER_OPEN_NETCANVAS";
inline constexpr char SpeakerOpenVisualizerCanvas[] = "ID_SPEAKER_OPEN_VISUALIZERCANVAS";
inline constexpr char ListenerOpenNetCanvas[] = "ID_LISTENER_OPEN_NETCANVAS";
inline constexpr char SpeakerOpenNetCanvasSuccess[] = "ID_SPEAKER_OPEN_NETCANVAS_SUCCESS";
inline constexpr char SpeakerOpenVisualizerCanvasSuccess[] = "ID_SPEAKER_OPEN_VISUALIZERCANVAS_SUCCESS";
inline constexpr char ListenerOpenNetCanvasSuccess[] = "ID_LISTENER_OPEN_NETCANVAS_SUCCESS";

// Classroom program -> canvas program, JSON.
inline constexpr char OpenNetCanvasByTeacher[] = "ID_OPEN_NETCANVAS_FROM_VARONCLASS_TO_APP_BY_TEACHER";
inline constexpr char OpenNetCanvasByListener[] = "ID_OPEN_NETCANVAS_FROM_VARONCLASS_TO_APP_BY_LISTENER";
inline constexpr char OpenVisualizerCanvas[] = "ID_OPEN_VISUALIZERCANVAS_FROM_VARONCLASS_TO_APP";
inline constexpr char NetworkChangedShowExit[] = "ID_NETWORK_CHANGED_LISTENER_NETCANVAS_SHOW_EXIT_BUTTON";
// Classroom program -> canvas program, bare.
inline constexpr char CloseNetCanvasTeacher[] = "ID_CLOSE_NETCANVAS_TEACHER";
inline constexpr char CloseNetCanvasTeacherKickOff[] = "ID_CLOSE_NETCANVAS_TEACHER_USERKICKOFF";
inline constexpr char CloseNetCanvasByListener[] = "ID_CLOSE_NETCANVAS_FROM_VARONCLASS_TO_APP_BY_LISTENER";
inline constexpr char CloseNetCanvasByListenerNoEnd[] =
    "ID_CLOSE_NETCANVAS_FROM_VARONCLASS_TO_APP_BY_LISTENER_NO_END_EXE";
inline constexpr char CloseVisualizerWidget[] = "ID_CLOSE_VISUALIZER_WIDGET";
// The stroke segment holds new records.
inline constexpr char StrokeDataNotice[] = "ID_SEND_STROKE_DATA_TO_KCNETSTROKECONTROLLER";

// Canvas program -> classroom program, bare.
inline constexpr char OpenNetCanvasByTeacherSuccess[] = "ID_OPEN_NETCANVAS_FROM_VARONCLASS_TO_APP_BY_TEACHER_SUCCESS";
inline constexpr char OpenNetCanvasByListenerSuccess[] = "ID_OPEN_NETCANVAS_FROM_VARONCLASS_TO_APP_BY_LISTENER_SUCCESS";
inline constexpr char CloseNetCanvasFromExe[] = "ID_CLOSE_NETCANVAS_FROM_EXE_TO_VARONCLASS";
inline constexpr char CloseVisualizerCanvasFromExe[] = "ID_CLOSE_VISUALIZERCANVAS_FROM_EXE_TO_VARONCLASS";
inline constexpr char RotateVisualizerCanvasFromExe[] = "ID_ROATE_VISUALIZERCANVAS_FROM_EXE_TO_VARONCLASS";
inline constexpr char MousePressedCanvas[] = "ID_MOUSE_PRESSED_CANVAS_WDIGET";
// Canvas program -> classroom program, JSON.
inline constexpr char StartListenerWhiteboard[] = "ID_START_LISTENER_WHITEBOARD";
inline constexpr char StopListenerWhiteboard[] = "ID_STOP_LISTENER_WHITEBOARD";
inline constexpr char ClearWhiteboard[] = "ID_CLEAR_WHITEBOARD";
inline constexpr char CanvasWidthAndHeight[] = "ID_CANVAS_WIDTH_AND_HEIGHT";
// Compact JSON {"eventid": "cmdarr", "cmdarr": [stroke commands]}.
inline constexpr char StrokeBatch[] = "cmdarr";
inline constexpr char ClearAllClicked[] = "ID_CLEAR_ALL_BUTTON_CLICKED";
inline constexpr char ClearOwnClicked[] = "ID_CLEAR_OWN_BUTTON_CLICKED";
// Sent as indented JSON text; receivers parse both forms alike.
inline constexpr char ClearOtherClicked[] = "ID_CLEAR_OTHER_BUTTON_CLICKED";

// Every id that travels bare; every other id travels as the "eventid" of a JSON object.
inline constexpr const char* BareIds[] = {
    SpeakerOpenNetCanvasSuccess, SpeakerOpenVisualizerCanvasSuccess, ListenerOpenNetCanvasSuccess,
    CloseNetCanvasTeacher, CloseNetCanvasTeacherKickOff, CloseNetCanvasByListener, CloseNetCanvasByListenerNoEnd,
    CloseVisualizerWidget, StrokeDataNotice, OpenNetCanvasByTeacherSuccess, OpenNetCanvasByListenerSuccess,
    CloseNetCanvasFromExe, CloseVisualizerCanvasFromExe, RotateVisualizerCanvasFromExe, MousePressedCanvas,
};
inline constexpr const char* JsonIds[] = {
    OpenNetCanvasByTeacher, OpenNetCanvasByListener, OpenVisualizerCanvas, NetworkChangedShowExit,
    StartListenerWhiteboard, StopListenerWhiteboard, ClearWhiteboard, CanvasWidthAndHeight,
    StrokeBatch, ClearAllClicked, ClearOwnClicked, ClearOtherClicked,
};

} // namespace KcCanvasIpc
