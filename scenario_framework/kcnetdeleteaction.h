#pragma once

#include "kcbasecustomaction.h"

class IKcEventCenter;
class IKcNetStrokeController;

// The whiteboard frame's delete-all action bears the same class names; the framework's live in
// this namespace so that a process loading both libraries keeps them apart.
namespace KcScenarioFramework {

// Base of the whiteboard clear actions: when the event centre's stroke controller shows a page,
// sends the clear command to the other classrooms, then clears the strokes here.
class KcNetDeleteAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcNetDeleteAction(IKcEventCenter* eventCenter, IKcNetStrokeController* controller, QObject* parent);
    ~KcNetDeleteAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

protected:
    // The one command of the clear batch; uid is the signed-in classroom's.
    virtual QJsonObject clearCommand(int uid) const = 0;
    virtual void clearHere(IKcNetStrokeController* controller, int uid) = 0;

private:
    IKcEventCenter* m_eventCenter = nullptr;
    // Kept for the screens that hand it in; the controller in use is the event centre's.
    IKcNetStrokeController* m_strokeController = nullptr;
};

} // namespace KcScenarioFramework
