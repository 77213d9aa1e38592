/*
 * Holds the constant table that makes one pen differ from another: its values with their defaults,
 * the signals that report changes, and its canvas and event rules. Small builders fill in the
 * values several pens share, so a pen's row spells out only what is its own. A pen's constructor
 * picks its row through penKind() and hands it to KcPenAction, which keeps a reference to it. A
 * new pen needs a PenType and a row at the same position.
 */
#include "kcpenkind.h"

#include "kccontrolleractionconstants.h"

#include <QColor>
#include <QString>

using namespace KcControllerActionConstants;

namespace ControllerAction {

namespace {

// These strings name signals by signature, and the compiler does not check them against the pen
// classes. Spelling and argument types, "Chang" included, have to match the signal declared in the
// class that uses the row.
constexpr const char* ColorSignal = "signalStrokeChangColor(QColor)";
constexpr const char* WidthSignal = "signalStrokeChangWidth(int)";
constexpr const char* DashStyleSignal = "signalStrokeChangDashStyle(QString)";
constexpr const char* ResourceSignal = "signalStrokeChangResource(QString)";
const QString SolidLine = QStringLiteral("SolidLine");

// The two trailing flags are read and writtenBack, so a width is both taken from a property set
// and put back into it.
PenValue width(int value)
{
    return {KeyWidth, PenValueType::Int, value, WidthSignal, true, true};
}

PenValue color(const QColor& value)
{
    // QColor converts itself to a QVariant here, so the default is kept as a colour and not as its
    // name.
    return {KeyColor, PenValueType::Color, value, ColorSignal, true, true};
}

PenValue resource(const char* file)
{
    return {KeyResource, PenValueType::Resource, QString::fromLatin1(file), ResourceSignal, true, true};
}

// One entry per PenType, in its order.
const QVector<PenKind>& kinds()
{
    // Built on the first call and constant afterwards, so references to its rows stay valid for
    // the rest of the program.
    static const QVector<PenKind> table{
        {SmoothStroke,
         {width(5), color(Qt::black), {KeyDashStyle, PenValueType::Text, SolidLine, DashStyleSignal, true, true}},
         true, true, PenCanvasRule::OwnThenScenario, PenEventVariant::Plain},
        // The chalk keeps an incoming "DashStyle" in PropertyInfo and its own dash style unchanged.
        {ChalkStroke,
         {width(5), color(QColor("#eeeeee")),
          {KeyDashStyle, PenValueType::Text, SolidLine, DashStyleSignal, false, false}},
         true, true, PenCanvasRule::ScenarioOnly, PenEventVariant::Dropping},
        {BrushStroke, {color(Qt::black), width(5)}, true, false, PenCanvasRule::ScenarioOnly,
         PenEventVariant::Plain},
        {FluorescentStroke,
         {width(15), color(QColor("#ffff3a")),
          {KeyOpacity, PenValueType::Double, 0.5, "signalStrokeChangOpacity(double)", true, true}},
         true, false, PenCanvasRule::ScenarioOnly, PenEventVariant::None},
        {LaserStroke,
         {width(15), color(QColor("#ff1d11")),
          {KeyBlinkTime, PenValueType::Int, 1, "signalStrokeChangBlinkTime(int)", true, true}},
         true, false, PenCanvasRule::ScenarioOnly, PenEventVariant::None},
        {PaiStroke,
         {width(5), color(Qt::black),
          {KeyCap, PenValueType::Text, QStringLiteral("ID_KC_EDIT_STROKE_PAI01"), "signalStrokeChangCap(QString)",
           true, true}},
         true, false, PenCanvasRule::ScenarioOnly, PenEventVariant::Dropping},
        {TextureStroke, {width(5), resource(TextureFile)}, true, false, PenCanvasRule::ScenarioOnly,
         PenEventVariant::Dropping},
        {StampStroke, {width(30), color(Qt::black), resource(StampFile)}, true, false,
         PenCanvasRule::ScenarioOnly, PenEventVariant::None},
        // The geometry pen writes its own dash style over an incoming one.
        {GeometryFreehand,
         {width(5), color(Qt::black), {KeyDashStyle, PenValueType::Text, SolidLine, DashStyleSignal, false, true},
          {KeyRecognitionTime, PenValueType::Int, 1, "signalStrokeChangRecognitionTime(int)", true, true}},
         true, false, PenCanvasRule::ScenarioOnly, PenEventVariant::Plain},
        {GestureStroke, {}, false, false, PenCanvasRule::ScenarioOnly, PenEventVariant::None},
    };
    return table;
}

} // namespace

const PenKind& penKind(PenType type)
{
    // The enum value is the row index: PenType::Laser is 4 and picks the fifth row, LaserStroke.
    // Inserting a PenType without its row at the same place would shift the later pens onto wrong
    // rows.
    return kinds().at(static_cast<int>(type));
}

} // namespace ControllerAction
