/*
 * Builds the framework's actions and returns them as IKcAction, so a caller needs none of the
 * concrete action headers. The getters that take an id construct the action with its services and
 * parent first and set the id afterwards, either directly or through withId(). The window-state
 * and clear getters take no id. No state is kept between calls, so two calls with the same
 * arguments give two separate actions. Services are passed on unchecked, which leaves the handling
 * of a null one to the action that receives it.
 */
#include "kcscenarioactionsfactory.h"

#include "kcaboutupdateaction.h"
#include "kcaudiotestaction.h"
#include "kccancelmuteallaudioaction.h"
#include "kcdeleteallaction.h"
#include "kcdeleteotheraction.h"
#include "kcdeleteownaction.h"
#include "kcenterclassroomaction.h"
#include "kcfeedbacksubmitaction.h"
#include "kcleaveclassroomaction.h"
#include "kcmuteallaudioaction.h"
#include "kcmuteaudioaction.h"
#include "kcreservationaction.h"
#include "kcswitchscenarioaction.h"
#include "kcswitchwindowstateaction.h"
#include "kcsystemexitaction.h"
#include "kcvideosdaction.h"

namespace {
// Actions of this kind bear the id their getter is given.
IKcAction* withId(KcBaseCustomAction* action, const QString& id)
{
    // The id arrives only after the constructor has run, so a constructor used with this helper
    // cannot rely on id() being the caller's value.
    action->setID(id);
    // Converts the concrete base pointer to the interface; the object is the same one, and its
    // lifetime still follows the Qt parent it was built with.
    return action;
}
} // namespace

// Both assignments are defaulted here, not in the class, so they are compiled into the library and
// callers link to them. With no data members there is nothing to copy or move.
KcScenarioActionsFactory& KcScenarioActionsFactory::operator=(const KcScenarioActionsFactory&) = default;
KcScenarioActionsFactory& KcScenarioActionsFactory::operator=(KcScenarioActionsFactory&&) = default;

IKcAction* KcScenarioActionsFactory::getSwitchScenarioAction(QString id, IKcScenarioManager* manager,
                                                             QObject* parent)
{
    // The id doubles as the target: KcSwitchScenarioAction sends id() as the message's "scenario".
    // An id that names no screen is not noticed here.
    auto* action = new KcSwitchScenarioAction(manager, parent);
    action->setID(id);
    return action;
}

IKcAction* KcScenarioActionsFactory::getUserEnterClassRoomAction(QString id, IKcActionManager* actions,
                                                                 IKcClassRoomManager* classroom,
                                                                 IKcNetWorkManager* network,
                                                                 IKcEventHandler* handler,
                                                                 QObject* parent)
{
    // The event handler is passed only to the entering action; the leaving action below is built
    // without one.
    auto* action = new KcEnterClassRoomAction(actions, classroom, network, handler, parent);
    action->setID(id);
    return action;
}

IKcAction* KcScenarioActionsFactory::getUserLeaveClassRoomAction(QString id, IKcActionManager* actions,
                                                                 IKcClassRoomManager* classroom,
                                                                 IKcNetWorkManager* network,
                                                                 QObject* parent)
{
    // Takes the same services in the same order as the entering action, less the event handler.
    auto* action = new KcLeaveClassRoomAction(actions, classroom, network, parent);
    action->setID(id);
    return action;
}

IKcAction* KcScenarioActionsFactory::getSwitchWindowStateAction(IKcScenario** current, QObject* parent)
{
    // No id is set here because the action's constructor gives itself
    // KcActionIds::SwitchWindowState. The pointer to the caller's pointer is passed on without
    // being read.
    return new KcSwitchWindowStateAction(current, parent);
}

IKcAction* KcScenarioActionsFactory::getAudioTestAction(QString id, IKcDeviceManger* devices, QObject* parent)
{
    // Needs only the device manager; the id is set once the action exists.
    return withId(new KcAudioTestAction(devices, parent), id);
}

IKcAction* KcScenarioActionsFactory::getVideoSDAction(QString id, IKcScenarioManager* manager, QObject* parent)
{
    // The resulting action keeps its trigger parameters and does no switching of its own, so
    // whoever looks it up by id must read them and act on them.
    return withId(new KcVideoSDAction(manager, parent), id);
}

IKcAction* KcScenarioActionsFactory::getFeedbackSubmitAction(QString id, IKcScenarioManager* manager,
                                                             IKcNetWorkManager* network, QObject* parent)
{
    // The scenario manager comes before the network centre in the constructor, the same order as
    // in this getter.
    return withId(new KcFeedbackSubmitAction(manager, network, parent), id);
}

IKcAction* KcScenarioActionsFactory::getAboutUpdateAction(QString id, IKcScenarioManager* manager, QObject* parent)
{
    return withId(new KcAboutUpdateAction(manager, parent), id);
}

IKcAction* KcScenarioActionsFactory::getSystemExitAction(QString id, IKcScenarioManager* manager,
                                                         IKcNetWorkManager* network, IKcAndroidDevManager* companion,
                                                         QObject* parent)
{
    // The action tolerates a null network or companion by skipping the step that needs it, so a
    // program without a companion device can pass null.
    return withId(new KcSystemExitAction(manager, network, companion, parent), id);
}

IKcAction* KcScenarioActionsFactory::getInvitationAction(QString id, IKcActionManager* actions,
                                                         IKcClassRoomManager* classroom, QObject* parent)
{
    // The invitation getter creates a KcReservationAction; look there for what the trigger does.
    return withId(new KcReservationAction(actions, classroom, parent), id);
}

IKcAction* KcScenarioActionsFactory::getMuteAllAudioAction(QString id, IKcClassRoomManager* classroom,
                                                           IKcNetWorkManager* network, QObject* parent)
{
    // The two muting getters and the cancelling one take the same arguments, so only the class
    // created here tells their results apart.
    return withId(new KcMuteAllAudioAction(classroom, network, parent), id);
}

IKcAction* KcScenarioActionsFactory::getCancelMuteAllAudioAction(QString id, IKcClassRoomManager* classroom,
                                                                 IKcNetWorkManager* network, QObject* parent)
{
    return withId(new KcCancelMuteAllAudioAction(classroom, network, parent), id);
}

IKcAction* KcScenarioActionsFactory::getMuteAudioAction(QString id, IKcClassRoomManager* classroom,
                                                        IKcNetWorkManager* network, QObject* parent)
{
    // No target is passed at construction, only the id, the services and the parent.
    return withId(new KcMuteAudioAction(classroom, network, parent), id);
}

IKcAction* KcScenarioActionsFactory::getDeleteAllAction(IKcEventCenter* eventCenter,
                                                        IKcNetStrokeController* controller, QObject* parent)
{
    // The clear actions live in the KcScenarioFramework namespace, unlike the other classes
    // created here. They bypass withId() because their ids are fixed, so a second one under the
    // same parent would bear the same id as the first.
    return new KcScenarioFramework::KcDeleteAllAction(eventCenter, controller, parent);
}

IKcAction* KcScenarioActionsFactory::getDeleteOtherAction(IKcEventCenter* eventCenter,
                                                          IKcNetStrokeController* controller, QObject* parent)
{
    return new KcScenarioFramework::KcDeleteOtherAction(eventCenter, controller, parent);
}

IKcAction* KcScenarioActionsFactory::getDeleteOwnAction(IKcEventCenter* eventCenter,
                                                        IKcNetStrokeController* controller, QObject* parent)
{
    // The event centre goes first and the stroke controller second, as in the other two clear
    // getters.
    return new KcScenarioFramework::KcDeleteOwnAction(eventCenter, controller, parent);
}
