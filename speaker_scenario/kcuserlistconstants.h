#pragma once

// Pictures and texts of the user list and its rows.
namespace KcUserListConst {
constexpr char kAudioOpened[] = "imageDir:/ID_AUDIO_OPENED.png";
constexpr char kAudioClosed[] = "imageDir:/ID_AUDIO_CLOSED.png";
constexpr char kHandup[] = "imageDir:/ID_THUMBNAIL_HANDUP.png";
constexpr char kLetterBack[] = "imageDir:/listmode/ID_LIST_CHARACTER_BACK.png";
constexpr char kLetterBackInactive[] = "imageDir:/listmode/ID_LIST_CHARACTER_BACK_UNACTIVE.png";
constexpr char kCloseNormal[] = "imageDir:/homemainui/ID_DIALOG_CLOSE_NORMAL.png";
constexpr char kCloseHover[] = "imageDir:/homemainui/ID_DIALOG_CLOSE_HOVER.png";
constexpr char kClosePress[] = "imageDir:/homemainui/ID_DIALOG_CLOSE_PRESS.png";
constexpr char kNoUser[] = "imageDir:/listmode/ID_LIST_NOUSER.png";
constexpr char kNoUserSearched[] = "imageDir:/listmode/ID_LIST_NOUSER_SEARCHED.png";
constexpr char kSearchCloseNormal[] = "imageDir:/listmode/ID_LIST_SEARCH_CLOSE_NORMAL.png";
constexpr char kSearchCloseHover[] = "imageDir:/listmode/ID_LIST_SEARCH_CLOSE_HOVER.png";
constexpr char kSearch[] = "imageDir:/listmode/ID_LIST_SEARCH_NORMAL.png";
constexpr char kSort[] = "imageDir:/listmode/ID_LIST_SORT.png";
constexpr char kSortPress[] = "imageDir:/listmode/ID_LIST_SORT_PRESS.png";
constexpr char kMuteAllEnabled[] = "imageDir:/listmode/ID_LIST_MUTEALL_ENABLE.png";
constexpr char kMuteAllDisabled[] = "imageDir:/listmode/ID_LIST_MUTEALL_UNENABLE.png";

constexpr char kMuteAllAction[] = "ID_SCENARIO_LISTENER_MUTEALLAUDIO";
constexpr char kActiveProperty[] = "isActive";
constexpr char kNoName[] = "--";
constexpr char kOtherGroup[] = "#";

// Modes: 0 and 2 list users, 1 and 3 pick a user to show in place of another.
inline bool isListMode(int mode) { return mode == 0 || mode == 2; }
inline bool isChangeMode(int mode) { return mode == 1 || mode == 3; }

// A row moves the list only once the pointer has travelled further than this (screen pixels).
constexpr int kDragScrollThreshold = 10;
} // namespace KcUserListConst
