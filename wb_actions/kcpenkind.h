#pragma once

#include <QVariant>
#include <QVector>

namespace ControllerAction {

// How a pen value is read from JSON and written back.
enum class PenValueType { Color, Int, Double, Text, Resource };

// One value of a pen: its PropertyInfo key, its default (for a resource the file name in the
// image folder), the signal its setter emits, and whether a property set reads and writes it.
struct PenValue
{
    const char* key;
    PenValueType type;
    QVariant defaultValue;
    const char* changeSignal;
    bool read;
    bool writtenBack;
};

// The smooth pen takes its own canvas first; the other pens only the scenario's current canvas.
enum class PenCanvasRule { OwnThenScenario, ScenarioOnly };

// What slotChangePropertyInfo makes of a pen event: nothing (the pen has no such slot), the
// event as it is, or the event without "Color" and "Width".
enum class PenEventVariant { None, Plain, Dropping };

// Everything in which the pen kinds differ.
struct PenKind
{
    const char* id;
    QVector<PenValue> values;
    // False: the pen keeps the whole object a property set hands it, and reads nothing from it.
    bool readsProperty;
    bool triggerEmitsColorAndWidth;
    PenCanvasRule canvasRule;
    PenEventVariant eventVariant;
};

enum class PenType { Smooth, Chalk, Brush, Fluorescent, Laser, Pai, Texture, Stamp, Geometry, Gesture };

const PenKind& penKind(PenType type);

} // namespace ControllerAction
