#pragma once

#include "kccontrolleraction_global.h"
#include "kcpenkind.h"
#include "kcwhiteboardactionbase.h"

#include <QColor>
#include <QVariantMap>

class IKcModule;
class IKcSwitchModuleController;

namespace ControllerAction {

// What every pen kind does, driven by its entry in the pen table: it switches its tool module
// when triggered, keeps the module's handle, pushes later property changes to that module, and
// emits the signals its class declares under the names the table gives.
class KCCONTROLLERACTION_EXPORT KcPenAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    void setPropertyInfo(const QJsonObject& info) override;
    // The routing members and, under "property", the tool values.
    QJsonObject propertyInfo() override;
    // Takes info as a property set, then triggers.
    void triggerAction(const QJsonObject& info) override;
    using KcBaseCustomAction::triggerAction;

protected:
    // controller may be null: the action then keeps and reports its values but never reaches the frame.
    KcPenAction(const PenKind& kind, IKcSwitchModuleController* controller, QObject* parent);

    int width() const;
    QColor color() const;
    QString dashStyle() const;
    double opacity() const;
    int blinkTime() const;
    QString cap() const;
    QString resource() const;
    int recognitionTime() const;
    void setWidth(int width);
    void setColor(const QColor& color);
    void setDashStyle(const QString& style);
    void setOpacity(double opacity);
    void setBlinkTime(int time);
    void setCap(const QString& cap);
    void setResource(const QString& resource);
    void setRecognitionTime(int time);

    // The body of the pens' slotChangePropertyInfo: only the two pen events count.
    void changePropertyInfo(const QJsonObject& info);

private slots:
    void slotTriggered(bool checked);

private:
    void loadDefaults();
    void setValue(const char* key, const QVariant& value);
    void updateModuleData();
    // Whether the frame may be called, and with which canvas (the smooth pen's may be null).
    bool moduleCanvas(IKcCanvas*& canvas) const;
    void emitChange(const char* signature, const QVariant& value);
    const PenValue* findValue(const char* key) const;

    const PenKind& m_kind;
    IKcSwitchModuleController* m_controller = nullptr;
    IKcModule* m_moduleHandle = nullptr;
    QVariantMap m_values;
};

} // namespace ControllerAction
