/*
 * Runs the common part of a whiteboard clear: it checks that a page is shown, posts a batch
 * through the event centre and then clears locally. Subclasses fill in the two variable steps,
 * clearCommand() for what is sent and clearHere() for what is removed on this side, and both get
 * the same uid.
 */
#include "kcnetdeleteaction.h"

#include "ikccanvas.h"
#include "ikccanvaspage.h"
#include "ikceventcenter.h"
#include "ikcnetstrokecontroller.h"
#include "kcapplicationactionsconstants.h"
#include "kcscenarioactionsconstants.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QList>
#include <QVariant>

namespace KcScenarioFramework {

KcNetDeleteAction::KcNetDeleteAction(IKcEventCenter* eventCenter, IKcNetStrokeController* controller,
                                     QObject* parent)
    : KcBaseCustomAction(parent)
    , m_eventCenter(eventCenter)
    , m_strokeController(controller)
{
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcNetDeleteAction::slotTriggered));
}

KcNetDeleteAction::~KcNetDeleteAction() = default;

void KcNetDeleteAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    slotTriggered();
}

void KcNetDeleteAction::triggerAction()
{
    slotTriggered();
}

void KcNetDeleteAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcNetDeleteAction::slotTriggered()
{
    IKcNetStrokeController* controller = m_eventCenter ? m_eventCenter->getNetStrokeController() : nullptr;
    if (!controller)
        return;
    // Without a canvas or a current page the action ends before anything is posted, so neither
    // side is cleared.
    IKcCanvas* canvas = controller->getCanvas();
    if (!canvas)
        return;
    IKcCanvasPage* page = canvas->currentPage();
    if (!page)
        return;
    // The page's items are the controller's to remove; only their page has to exist.
    QList<IKcCanvasItem*> items;
    page->getItems(items);

    const int uid = QCoreApplication::instance()->property(KcAppProperty::Uid).toInt();
    // The batch is an array holding a single command object: {KeyBatch: [command]}.
    const QJsonObject batch{{QLatin1String(KcClearCommand::KeyBatch), QJsonArray{clearCommand(uid)}}};
    // The event centre needs no second check, because a controller could only be obtained from a
    // non-null one.
    m_eventCenter->postStrokeCommand(batch);
    clearHere(controller, uid);
}

} // namespace KcScenarioFramework
