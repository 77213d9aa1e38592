#pragma once

#include "kcframeactionbase.h"

#include <QVariant>

class IKcSwitchModuleController;

namespace Slatecore {

// Makes one tool module (the pen or the stroke eraser) the canvas's tool when triggered; "Color"
// and "Width" set on it reach that module at once when it is the one held.
class KcToolModuleAction : public KcBaseCustomAction
{
    Q_OBJECT
    Q_PROPERTY(QVariant Color READ color WRITE setColor)
    Q_PROPERTY(QVariant Width READ width WRITE setWidth)

public:
    KcToolModuleAction(const QString& moduleId, IKcSwitchModuleController* switcher, QObject* parent);

    QVariant color() const;
    void setColor(const QVariant& color);
    QVariant width() const;
    void setWidth(const QVariant& width);

private slots:
    void slotTriggered(bool checked);

private:
    void setTool(const char* key, const QVariant& value);

    QString m_moduleId;
    IKcSwitchModuleController* m_switcher = nullptr;
};

} // namespace Slatecore
