#pragma once

// Names and values of the application actions (window state, audio test, feedback, exit and the
// whiteboard clear actions).

namespace KcAppActions {
// Application property holding the feedback API path.
inline constexpr char ApiUserfeedback[] = "API_Userfeedback";
// Request flag of the feedback post.
inline constexpr int FeedbackRequestFlag = 1;

// Login value that tells the next start the classroom logged itself out.
inline constexpr char LogOutSelfKey[] = "VaroGlidepadLogOutSelf";
inline constexpr char LogOutSelfValue[] = "true";

// Members of the trigger JSON.
inline constexpr char KeyProperty[] = "property";
inline constexpr char KeyState[] = "state";
inline constexpr char KeyPath[] = "path";
inline constexpr char KeyTestOn[] = "teston";
inline constexpr char KeyDeviceType[] = "deviceType";
inline constexpr char KeyVolume[] = "volume";
inline constexpr char KeyFeedback[] = "feedback";
inline constexpr char KeyContact[] = "contact";
inline constexpr char KeyUid[] = "uid";
inline constexpr char KeyActionType[] = "action_type";
inline constexpr char KeySuccess[] = "success";
inline constexpr char KeyCourseId[] = "sc_id";
} // namespace KcAppActions

// The whiteboard clear command: one batch of one command.
namespace KcClearCommand {
inline constexpr char KeyBatch[] = "cmdarr";
inline constexpr char KeyType[] = "m_type";
inline constexpr char KeyUid[] = "uid";
inline constexpr char ClearAll[] = "del_as";
inline constexpr char ClearOthers[] = "del_os";
inline constexpr char ClearOwn[] = "del_ss";
} // namespace KcClearCommand
