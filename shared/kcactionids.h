#pragma once

// Ids under which the classroom actions are registered with the action manager.
// The switch actions bear the scenario ids of kcscenarioids.h.
namespace KcActionIds {
inline constexpr char UserEnterClassRoom[] = "ID_SCENARIO_USERENTERCLASSROOM";
inline constexpr char LeaveClassRoom[] = "ID_SCENARIO_LEAVE_CLASSROOM";
} // namespace KcActionIds
