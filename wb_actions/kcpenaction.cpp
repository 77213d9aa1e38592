/*
 * Implements the behaviour shared by the pens, driven by a PenKind table that lists each pen's
 * keys, types, defaults and signals. Values live twice: typed in m_values for the getters, and as
 * JSON in the stored property info for the module, so every change must write both. A trigger
 * switches the pen's module in and keeps its handle; later changes are stored, pushed through that
 * handle and then signalled. Signals belong to the subclasses and are found by signature text at
 * run time.
 */
#include "kcpenaction.h"

#include "ikcswitchmodulecontroller.h"
#include "kccontrolleractionconstants.h"

#include <QDebug>
#include <QDir>
#include <QJsonValue>
#include <QMetaMethod>
#include <cstring>

using namespace KcControllerActionConstants;

namespace ControllerAction {

namespace {

constexpr const char* PropertyChangeSignal = "signalStrokePropertyChange(QJsonObject)";

// The pen resources' folder: the first "imageDir" search path and "qml/", or nothing.
QString imageFolder()
{
    const QStringList paths = QDir::searchPaths(QLatin1String(ImageDirPrefix));
    // No separator is added, so the search path has to end in one: "D:/img/" becomes
    // "D:/img/qml/".
    return paths.isEmpty() ? QString() : paths.first() + QLatin1String(ImageSubFolder);
}

// Input of the wrong JSON type does not fail: it becomes 0, an empty string or an invalid colour.
QVariant fromJson(PenValueType type, const QJsonValue& json)
{
    switch (type) {
    case PenValueType::Color: {
        QColor color;
        color.setNamedColor(json.toString());
        return color;
    }
    case PenValueType::Int:
        // A fractional number such as 3.5 also gives the default 0.
        return json.toInt(0);
    case PenValueType::Double:
        return json.toDouble(0.0);
    case PenValueType::Text:
    case PenValueType::Resource:
        break;
    }
    return json.toString();
}

QJsonValue toJson(PenValueType type, const QVariant& value)
{
    switch (type) {
    case PenValueType::Color:
        // The name has the form #rrggbb, so alpha is not part of the JSON value.
        return value.value<QColor>().name();
    case PenValueType::Int:
        return value.toInt();
    case PenValueType::Double:
        return value.toDouble();
    case PenValueType::Text:
    case PenValueType::Resource:
        break;
    }
    return value.toString();
}

bool isPenEvent(const QJsonObject& info)
{
    const QString event = info.value(QLatin1String(KeyEventId)).toString();
    return event == QLatin1String(EventResetPenSetting) || event == QLatin1String(EventPenProperty);
}

} // namespace

KcPenAction::KcPenAction(const PenKind& kind, IKcSwitchModuleController* controller, QObject* parent)
    : KcBaseCustomAction(parent)
    , m_kind(kind)
    , m_controller(controller)
{
    setID(QLatin1String(kind.id));
    setText(QObject::tr(kind.id));
    loadDefaults();
    connect(this, &QAction::triggered, this, &KcPenAction::slotTriggered);
}

// Writes both stores directly rather than through setValue, because during construction the
// subclass's signals cannot be found yet.
void KcPenAction::loadDefaults()
{
    QJsonObject info;
    for (const PenValue& value : m_kind.values) {
        QVariant initial = value.defaultValue;
        if (value.type == PenValueType::Resource)
            initial = QLatin1String(FileUrlPrefix) + imageFolder() + initial.toString();
        m_values.insert(QLatin1String(value.key), initial);
        info[QLatin1String(value.key)] = toJson(value.type, initial);
    }
    replacePropertyInfo(info);
}

// A key the pen's kind does not list gives an invalid QVariant, so these getters return 0, an
// empty string or an invalid colour.
int KcPenAction::width() const { return m_values.value(KeyWidth).toInt(); }
QColor KcPenAction::color() const { return m_values.value(KeyColor).value<QColor>(); }
QString KcPenAction::dashStyle() const { return m_values.value(KeyDashStyle).toString(); }
double KcPenAction::opacity() const { return m_values.value(KeyOpacity).toDouble(); }
int KcPenAction::blinkTime() const { return m_values.value(KeyBlinkTime).toInt(); }
QString KcPenAction::cap() const { return m_values.value(KeyCap).toString(); }
QString KcPenAction::resource() const { return m_values.value(KeyResource).toString(); }
int KcPenAction::recognitionTime() const { return m_values.value(KeyRecognitionTime).toInt(); }

// The setters share setValue, which ignores a key that the pen's kind does not list.
void KcPenAction::setWidth(int width) { setValue(KeyWidth, width); }
void KcPenAction::setColor(const QColor& color) { setValue(KeyColor, color); }
void KcPenAction::setDashStyle(const QString& style) { setValue(KeyDashStyle, style); }
void KcPenAction::setOpacity(double opacity) { setValue(KeyOpacity, opacity); }
void KcPenAction::setBlinkTime(int time) { setValue(KeyBlinkTime, time); }
void KcPenAction::setCap(const QString& cap) { setValue(KeyCap, cap); }
void KcPenAction::setResource(const QString& resource) { setValue(KeyResource, resource); }
void KcPenAction::setRecognitionTime(int time) { setValue(KeyRecognitionTime, time); }

// Stores first, then updates the module, then signals, so a listener already sees the new value.
// Setting an equal value again repeats all three steps.
void KcPenAction::setValue(const char* key, const QVariant& value)
{
    const PenValue* entry = findValue(key);
    if (!entry)
        return;
    m_values.insert(QLatin1String(key), value);
    QJsonObject info = storedPropertyInfo();
    info[QLatin1String(key)] = toJson(entry->type, value);
    replacePropertyInfo(info);
    updateModuleData();
    emitChange(entry->changeSignal, value);
}

void KcPenAction::setPropertyInfo(const QJsonObject& info)
{
    ControllerActionBase::KcBaseCustomAction::setPropertyInfo(info);
    if (!m_kind.readsProperty)
        return;
    QJsonObject property = info.value(QLatin1String(KeyProperty)).toObject();
    // Only keys present in the input replace current values; the others keep theirs.
    for (const PenValue& value : m_kind.values) {
        if (value.read && property.contains(QLatin1String(value.key)))
            m_values.insert(QLatin1String(value.key), fromJson(value.type, property.value(QLatin1String(value.key))));
    }
    // Fills the object up with current values, so a partial input loses no setting. With Width 5
    // held and only Color sent, a written-back Width puts 5 into the new object. Input keys
    // unknown to the kind stay in it.
    for (const PenValue& value : m_kind.values) {
        if (value.writtenBack)
            property[QLatin1String(value.key)] = toJson(value.type, m_values.value(QLatin1String(value.key)));
    }
    replacePropertyInfo(property);
    updateModuleData();
    // Every pen but the laser tells of a property set as a whole.
    if (metaObject()->indexOfSignal(PropertyChangeSignal) >= 0)
        emitChange(PropertyChangeSignal, property);
}

// Nests the settings under "property", the same place setPropertyInfo reads them from.
QJsonObject KcPenAction::propertyInfo()
{
    QJsonObject info;
    getBaseActionInfo(info);
    info[QLatin1String(KeyProperty)] = storedPropertyInfo();
    return info;
}

void KcPenAction::triggerAction(const QJsonObject& info)
{
    // Stored before the trigger, so the module switch already uses the new settings.
    setPropertyInfo(info);
    triggerAction();
}

void KcPenAction::changePropertyInfo(const QJsonObject& info)
{
    if (!isPenEvent(info))
        return;
    QJsonObject copy = info;
    // The base class must see the action's own id here, not the id of the event that carried the
    // settings.
    copy[QLatin1String(KeyEventId)] = id();
    if (m_kind.eventVariant == PenEventVariant::Dropping) {
        QJsonObject property = copy.value(QLatin1String(KeyProperty)).toObject();
        // With the keys gone, setPropertyInfo keeps the pen's current colour and width; the rest
        // of the event still applies.
        property.remove(QLatin1String(KeyColor));
        property.remove(QLatin1String(KeyWidth));
        copy[QLatin1String(KeyProperty)] = property;
    }
    setPropertyInfo(copy);
}

void KcPenAction::slotTriggered(bool checked)
{
    Q_UNUSED(checked)
    IKcCanvas* canvas = nullptr;
    if (!m_controller || !moduleCanvas(canvas))
        return;
    // The module is the pen's own, whatever id a property set gave the action.
    const QString moduleId = QLatin1String(m_kind.id);
    QJsonObject properties = storedPropertyInfo();
    m_controller->switchModule(moduleId, canvas, properties);
    // Until this handle is set, updateModuleData does nothing, so the switch itself delivers
    // earlier changes.
    m_moduleHandle = m_controller->getModuleHandle(moduleId);
    if (m_kind.triggerEmitsColorAndWidth) {
        // A kind with this flag must list both Color and Width, since findValue returns null for a
        // missing key.
        emitChange(findValue(KeyColor)->changeSignal, m_values.value(KeyColor));
        emitChange(findValue(KeyWidth)->changeSignal, m_values.value(KeyWidth));
    }
    reportStatistics();
}

void KcPenAction::updateModuleData()
{
    IKcCanvas* canvas = nullptr;
    if (!m_controller || !moduleCanvas(canvas) || !m_moduleHandle)
        return;
    // Sends the complete stored object, not just the changed key.
    QJsonObject properties = storedPropertyInfo();
    m_controller->updateModule(canvas, m_moduleHandle, properties);
}

// The result tells whether to go on, not whether canvas is set: under OwnThenScenario it is true
// even for a null canvas, while the scenario rule stops on null.
bool KcPenAction::moduleCanvas(IKcCanvas*& canvas) const
{
    if (m_kind.canvasRule == PenCanvasRule::OwnThenScenario) {
        canvas = ownOrScenarioCanvas();
        return true;
    }
    canvas = scenarioCanvas();
    return canvas != nullptr;
}

void KcPenAction::emitChange(const char* signature, const QVariant& value)
{
    // metaObject() is virtual, so signals declared in the subclass are found; the signature must
    // be in Qt's normalized form.
    const int index = metaObject()->indexOfSignal(signature);
    if (index < 0) {
        qWarning() << "KcPenAction:" << m_kind.id << "declares no signal" << signature;
        return;
    }
    // Passes the variant's raw storage as the argument, so value must hold exactly the signal's
    // parameter type, such as int for signalStrokeChangWidth(int).
    metaObject()->method(index).invoke(this, Qt::DirectConnection,
                                       QGenericArgument(value.typeName(), value.constData()));
}

const PenValue* KcPenAction::findValue(const char* key) const
{
    for (const PenValue& value : m_kind.values) {
        // Compares the text, because equal keys may come from different pointers.
        if (std::strcmp(value.key, key) == 0)
            return &value;
    }
    return nullptr;
}

} // namespace ControllerAction
