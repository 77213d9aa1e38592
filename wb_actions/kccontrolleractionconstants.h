#pragma once

// Ids, keys and values of the whiteboard actions.
namespace KcControllerActionConstants {

// Action ids; a module action's id is also the id of the tool module it switches.
constexpr const char* SmoothStroke = "ID_ITEM_STROKE_SMOOTH";
constexpr const char* ChalkStroke = "ID_ITEM_STROKE_CHALK";
constexpr const char* BrushStroke = "ID_ITEM_STROKE_BRUSH";
constexpr const char* FluorescentStroke = "ID_ITEM_STROKE_FLUORESCENT";
constexpr const char* LaserStroke = "ID_ITEM_STROKE_LASER";
constexpr const char* PaiStroke = "ID_ITEM_STROKE_PAI";
constexpr const char* TextureStroke = "ID_ITEM_STROKE_TEXTURE";
constexpr const char* StampStroke = "ID_ITEM_STROKE_STAMP";
constexpr const char* GeometryFreehand = "ID_ITEM_GEOMETRY_FREEHAND";
constexpr const char* GestureStroke = "ID_ITEM_STROKE_GESTURE";
constexpr const char* DeletePixel = "ID_ITEM_DELETE_PIXEL";
constexpr const char* DeleteItem = "ID_ITEM_DELETE_ITEM";
constexpr const char* StrokeSelect = "ID_ITEM_STROKE_SELECT";
constexpr const char* SlideNext = "ID_SLIDE_NEXT";
constexpr const char* SlidePrevious = "ID_SLIDE_PRE";
constexpr const char* SlideNewPage = "ID_KC_SLIDER_NEW_PAGE";
constexpr const char* Roaming = "ID_SLIDE_TRANSFORMER_ROVE";
constexpr const char* RoamingReduce = "ID_SLIDE_TRANSFORMER_ROVE_REDUCE";

// The page command that takes every item off a page.
constexpr const char* CommandDeleteAll = "ID_ITEM_DELETE_ALL";

// Events that carry new pen settings.
constexpr const char* EventResetPenSetting = "ID_CONFIG_RESET_PEN_SETTING";
constexpr const char* EventPenProperty = "ID_PEN_PROPERTY";

// Routing and report members.
constexpr const char* KeyEventId = "eventid";
constexpr const char* KeyScenario = "scenario";
constexpr const char* KeyFrom = "from";
constexpr const char* KeyProperty = "property";
constexpr const char* KeyPenType = "pentype";

// Tool property keys.
constexpr const char* KeyColor = "Color";
constexpr const char* KeyWidth = "Width";
constexpr const char* KeyDashStyle = "DashStyle";
constexpr const char* KeyOpacity = "Opacity";
constexpr const char* KeyBlinkTime = "BlinkTime";
constexpr const char* KeyCap = "Cap";
constexpr const char* KeyResource = "resource";
constexpr const char* KeyRecognitionTime = "RecognitionTime";
constexpr const char* KeyEraserWidth = "width";
constexpr const char* KeyIsHolderModule = "IsHolderModule";
constexpr const char* KeyRoveType = "rovetype";

// Text tool property keys (the text action's Qt property names).
constexpr const char* KeyBold = "Bold";
constexpr const char* KeyUnderLine = "UnderLine";
constexpr const char* KeyItalic = "Italic";
constexpr const char* KeyAlign = "Align";
constexpr const char* KeyHWPixelSize = "HWPixelSize";
constexpr const char* KeyHWTime = "HWTime";
constexpr const char* KeyFont = "Font";
constexpr const char* KeyLang = "Lang";

// Pen resources: files of the image folder's "qml/" folder.
constexpr const char* ImageDirPrefix = "imageDir";
constexpr const char* ImageSubFolder = "qml/";
constexpr const char* FileUrlPrefix = "file:///";
constexpr const char* TextureFile = "ID_KC_EDIT_STROKE_TEXTURE01.jpg";
constexpr const char* StampFile = "ID_KC_EDIT_STROKE_STAMP01.png";

// The pixel eraser is this wide at scale factor 1.
constexpr double EraserBaseWidth = 60.0;
constexpr const char* AppPropertyScaleFactor = "scalefactor";

// Names of the whiteboard scenarios whose view roaming-reduce fits, and the margin of each.
constexpr const char* ScenarioPreparing = "ID_SCENARIO_PREPARING";
constexpr const char* ScenarioTeaching = "ID_SCENARIO_TEACHING";
constexpr float PreparingFitMargin = 0.03f;
constexpr float TeachingFitMargin = 0.0f;

} // namespace KcControllerActionConstants
