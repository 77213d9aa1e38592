#pragma once

// Timings, sizes and styles of the toast and the tool-tip bubble.
namespace KcNoticeConstants {

// Toast
constexpr int kToastLifeMs = 2000;
constexpr int kToastDesignHeight = 28;
constexpr int kToastDesignPadding = 25;
constexpr int kToastDesignRadius = 14;
constexpr int kToastDesignFontSize = 15;
constexpr int kToastWideScreen = 3840; // available width from which the toast doubles
constexpr int kToastSmallScreen = 1024; // available width up to which it shrinks to 0.8
constexpr char kToastLabelName[] = "myMid";
constexpr char kToastStyle[] =
    "QLabel#myMid{text-align:center;padding-right:%1px;padding-left:%1px;"
    "background-color:rgba(150,150,150,204);color:rgba(255,255,255,204);"
    "border:1px solit #d9d9d9;border-radius:%2px;font-size:%3px;}";
constexpr char kNoticeFontFamily[] = "Microsoft YaHei";

// Tool-tip bubble
constexpr int kTipDesignWidth = 210;
constexpr int kTipDesignHeight = 36;
constexpr int kTipDesignFitHeight = 40;
constexpr int kTipDesignFitMargin = 10;
constexpr int kTipDesignWrapMargin = 60; // the bubble is this much narrower than its parent
constexpr int kTipDesignWrapHeight = 60;
constexpr int kTipDesignSpacing = 3;
constexpr int kTipDesignFontSize = 12;
constexpr int kTipShadowBlur = 10;
constexpr int kTipHoldTickMs = 20;
constexpr int kTipFadeTickMs = 10;
constexpr int kTipHoldBudget = 200;
constexpr int kTipHoldStep = 3;
constexpr int kTipFadeBudget = 130;
constexpr int kTipFadeStep = 4;
constexpr char kTipFrameName[] = "customToolBarUI";
constexpr char kTipStyleFirst[] =
    "color:#ffffff;font:%1px ;border-radius:5px;background-color:rgba(67, 68, 71, 0.5);";
constexpr char kTipStyleHold[] =
    "color:#ffffff;font:%1px ;border-radius:5px;background-color:rgba(67, 68, 71, 0.55);";
constexpr char kTipStyleFade[] =
    "color:#ffffff;font:%1px ;border-radius:5px;background-color:rgba(67, 68, 71, %2);";

} // namespace KcNoticeConstants
