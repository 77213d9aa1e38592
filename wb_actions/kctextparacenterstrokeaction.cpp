/*
 * Collects text settings and hands them to the stroke controller in one go on a trigger. Each
 * setter updates its member, which the getter reads, and the stored property set, which is what
 * the controller receives. A setter alone therefore changes nothing in the frame.
 */
#include "kctextparacenterstrokeaction.h"

#include "ikcframestrokecontroller.h"
#include "kccontrolleractionconstants.h"

#include <QJsonValue>

using namespace KcControllerActionConstants;

namespace ControllerAction {

KcTextParaCenterStrokeAction::KcTextParaCenterStrokeAction(IKcFrameStrokeController* controller, QObject* parent)
    : KcBaseCustomAction(parent)
    , m_controller(controller)
{
    connect(this, &QAction::triggered, this, &KcTextParaCenterStrokeAction::slotTriggered);
}

// Rewrites a single key of the stored set and leaves the others as they were; the setters go
// through here to keep member and set in step.
void KcTextParaCenterStrokeAction::store(const char* key, const QJsonValue& value)
{
    QJsonObject info = storedPropertyInfo();
    info[QLatin1String(key)] = value;
    replacePropertyInfo(info);
}

void KcTextParaCenterStrokeAction::setColor(const QColor& color)
{
    m_color = color;
    // name() gives the "#rrggbb" form without alpha: a half-transparent red is stored as
    // "#ff0000", while m_color keeps its alpha.
    store(KeyColor, color.name());
}

void KcTextParaCenterStrokeAction::setBold(bool bold)
{
    m_bold = bold;
    store(KeyBold, bold);
}

void KcTextParaCenterStrokeAction::setUnderLine(bool underLine)
{
    m_underLine = underLine;
    store(KeyUnderLine, underLine);
}

void KcTextParaCenterStrokeAction::setItalic(bool italic)
{
    m_italic = italic;
    store(KeyItalic, italic);
}

void KcTextParaCenterStrokeAction::setAlign(const QString& align)
{
    m_align = align;
    store(KeyAlign, align);
}

void KcTextParaCenterStrokeAction::setHWPixelSize(int size)
{
    m_pixelSize = size;
    store(KeyHWPixelSize, size);
}

void KcTextParaCenterStrokeAction::setHWTime(const QString& time)
{
    m_time = time;
    store(KeyHWTime, time);
}

void KcTextParaCenterStrokeAction::setFont(const QString& font)
{
    m_font = font;
    store(KeyFont, font);
}

void KcTextParaCenterStrokeAction::setLang(const QString& lang)
{
    m_lang = lang;
    store(KeyLang, lang);
}

void KcTextParaCenterStrokeAction::setCanvas(IKcCanvas* canvas)
{
    KcBaseCustomAction::setCanvas(canvas);
    // Unlike the properties, the canvas reaches the controller at once, and a null canvas is
    // passed on as well.
    if (m_controller)
        m_controller->setCanvas(canvas);
}

void KcTextParaCenterStrokeAction::setPropertyInfo(const QJsonObject& info)
{
    ControllerActionBase::KcBaseCustomAction::setPropertyInfo(info);
    // Without "Color" the current colour stays; a name Qt cannot parse leaves m_color invalid.
    if (info.contains(QLatin1String(KeyColor)))
        m_color.setNamedColor(info.value(QLatin1String(KeyColor)).toString());
}

QJsonObject KcTextParaCenterStrokeAction::propertyInfo()
{
    QJsonObject info;
    getBaseActionInfo(info);
    info[QLatin1String(KeyProperty)] = storedPropertyInfo();
    return info;
}

void KcTextParaCenterStrokeAction::triggerAction(const QJsonObject& info)
{
    // The properties have to be stored before the trigger, because slotTriggered() reads them from
    // the stored set.
    setPropertyInfo(info);
    triggerAction();
}

void KcTextParaCenterStrokeAction::slotTriggered(bool checked)
{
    Q_UNUSED(checked)
    if (!m_controller)
        return;
    m_controller->applyProperties(storedPropertyInfo().toVariantMap());
    // Reached only after the properties were applied, so a trigger without a controller is not
    // reported.
    reportStatistics();
}

} // namespace ControllerAction
