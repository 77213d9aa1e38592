#pragma once

// Ids of the screens and of the switch message that opens them.
namespace KcScenarioIds {
inline constexpr char Main[] = "ID_SCENARIO_MAIN";
inline constexpr char SpeakerPrepare[] = "ID_SCENARIO_SPEAKERPREPARE";
inline constexpr char SpeakerTeach[] = "ID_SCENARIO_SPEAKERTEACH";
inline constexpr char ListenerPrepare[] = "ID_SCENARIO_LISTENERPREPARE";
inline constexpr char ListenerTeach[] = "ID_SCENARIO_LISTENERTEACH";
inline constexpr char ShowEvent[] = "ID_SCENARIO_SHOW";
} // namespace KcScenarioIds

// Ids of where an event message comes from.
namespace KcAppIds {
inline constexpr char PlexRoom[] = "ID_APP_PLEXROOM";
inline constexpr char Whiteboard[] = "ID_APP_WHITBOARD";
inline constexpr char CompanionDevice[] = "ID_APP_3399";
} // namespace KcAppIds
