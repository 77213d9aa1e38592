#pragma once

#include "kccontrolleraction_global.h"
#include "kcwhiteboardactionbase.h"

class IKcModule;
class IKcSwitchModuleController;

namespace ControllerAction {

// The pixel eraser: switches its module when triggered and pushes later width changes to it.
// Its width starts at 60 canvas pixels times the application's scale factor.
class KCCONTROLLERACTION_EXPORT KcDeletePixelAction : public KcBaseCustomAction
{
    Q_OBJECT
    Q_PROPERTY(int Width READ width WRITE setWidth)

public:
    KcDeletePixelAction(IKcSwitchModuleController* controller, QObject* parent);

    int width() const { return m_width; }
    void setWidth(int width);
    // Reads "width" (lower case) from the "property" member.
    void setPropertyInfo(const QJsonObject& info) override;

signals:
    void signalDelPixelChangeWidth(int nWidth);

private slots:
    void slotTriggered(bool checked);

private:
    void updateModuleData();

    int m_width = 0;
    IKcSwitchModuleController* m_controller = nullptr;
    IKcModule* m_moduleHandle = nullptr;
};

} // namespace ControllerAction
