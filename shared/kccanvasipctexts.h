#pragma once

// Texts on the IPC channel between the classroom program and the canvas program
// (KcIpcChannels::Canvas).
namespace KcCanvasIpc {
// Canvas program -> classroom program: compact JSON {"eventid": ..., "cmdarr": [stroke commands]}.
inline constexpr char EventIdKey[] = "eventid";
inline constexpr char CmdArrKey[] = "cmdarr";
inline constexpr char StrokeBatch[] = "cmdarr";
inline constexpr char ClearAllClicked[] = "ID_CLEAR_ALL_BUTTON_CLICKED";
inline constexpr char ClearOwnClicked[] = "ID_CLEAR_OWN_BUTTON_CLICKED";
inline constexpr char ClearOtherClicked[] = "ID_CLEAR_OTHER_BUTTON_CLICKED";
// Classroom program -> canvas program, bare text: the stroke segment holds new records.
inline constexpr char StrokeDataNotice[] = "ID_SEND_STROKE_DATA_TO_KCNETSTROKECONTROLLER";
} // namespace KcCanvasIpc
