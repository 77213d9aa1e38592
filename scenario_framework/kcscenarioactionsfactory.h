/*
 * Declares the static getters through which the rest of the program obtains the framework's
 * actions. A caller passes the services an action works with and a Qt parent, and gets back an
 * interface pointer to a new object. Where a getter takes an id, that id is set on the action
 * before it is returned. The services are kept as plain pointers by the actions, so they must
 * outlive the actions that use them.
 */
#pragma once

#include "kcscenarioactions_global.h"

#include <QString>

// Forward declarations are enough because the getters only pass these types by pointer. Code that
// calls a method on a returned action must include the interface's own header.
class QObject;
class IKcAction;
class IKcActionManager;
class IKcAndroidDevManager;
class IKcClassRoomManager;
class IKcDeviceManger;
class IKcEventCenter;
class IKcEventHandler;
class IKcNetStrokeController;
class IKcNetWorkManager;
class IKcScenario;
class IKcScenarioManager;

// Creates the framework's actions; each getter returns the new action's interface, with parent
// as its Qt parent. None of the services handed in is owned.
class KCSCENARIOACTIONS_EXPORT KcScenarioActionsFactory
{
public:
    // Has to be written out, since declaring the copy constructor below suppresses the implicit
    // default constructor.
    KcScenarioActionsFactory() = default;
    // Declaring a move assignment would otherwise delete the implicit copy constructor. No move
    // constructor is declared, so building from a temporary uses this one.
    KcScenarioActionsFactory(const KcScenarioActionsFactory&) = default;
    // Declared here and defaulted in the source file, which makes both assignments part of the
    // exported library.
    KcScenarioActionsFactory& operator=(const KcScenarioActionsFactory&);
    KcScenarioActionsFactory& operator=(KcScenarioActionsFactory&&);

    // id names the target scenario; the action asks manager to show it.
    static IKcAction* getSwitchScenarioAction(QString id, IKcScenarioManager* manager, QObject* parent);
    // The handler is needed for entering only; the leaving getter has no such argument.
    static IKcAction* getUserEnterClassRoomAction(QString id, IKcActionManager* actions,
                                                  IKcClassRoomManager* classroom,
                                                  IKcNetWorkManager* network,
                                                  IKcEventHandler* handler, QObject* parent);
    // The id is the caller's choice and is not checked for being empty or already in use.
    static IKcAction* getUserLeaveClassRoomAction(QString id, IKcActionManager* actions,
                                                  IKcClassRoomManager* classroom,
                                                  IKcNetWorkManager* network, QObject* parent);

    // current is the address of the caller's current-scenario pointer.
    static IKcAction* getSwitchWindowStateAction(IKcScenario** current, QObject* parent);
    // Takes the device manager in place of a scenario or classroom manager.
    static IKcAction* getAudioTestAction(QString id, IKcDeviceManger* devices, QObject* parent);
    // The action only keeps the parameters it is triggered with.
    static IKcAction* getVideoSDAction(QString id, IKcScenarioManager* manager, QObject* parent);
    static IKcAction* getFeedbackSubmitAction(QString id, IKcScenarioManager* manager, IKcNetWorkManager* network,
                                              QObject* parent);
    static IKcAction* getAboutUpdateAction(QString id, IKcScenarioManager* manager, QObject* parent);
    // network and companion may be null: the exit then skips the log-out note or the device
    // disconnect and still ends the event loop.
    static IKcAction* getSystemExitAction(QString id, IKcScenarioManager* manager, IKcNetWorkManager* network,
                                          IKcAndroidDevManager* companion, QObject* parent);
    // Returns a KcReservationAction behind the interface.
    static IKcAction* getInvitationAction(QString id, IKcActionManager* actions, IKcClassRoomManager* classroom,
                                          QObject* parent);
    static IKcAction* getMuteAllAudioAction(QString id, IKcClassRoomManager* classroom, IKcNetWorkManager* network,
                                            QObject* parent);
    static IKcAction* getCancelMuteAllAudioAction(QString id, IKcClassRoomManager* classroom,
                                                  IKcNetWorkManager* network, QObject* parent);
    // Which audio is meant is not an argument here; the getter receives the id, services and
    // parent only.
    static IKcAction* getMuteAudioAction(QString id, IKcClassRoomManager* classroom, IKcNetWorkManager* network,
                                         QObject* parent);
    // The clear actions bear fixed ids and work through the event centre's stroke controller.
    static IKcAction* getDeleteAllAction(IKcEventCenter* eventCenter, IKcNetStrokeController* controller,
                                         QObject* parent);
    // Takes no id, so a caller cannot choose the name this action is found under.
    static IKcAction* getDeleteOtherAction(IKcEventCenter* eventCenter, IKcNetStrokeController* controller,
                                           QObject* parent);
    static IKcAction* getDeleteOwnAction(IKcEventCenter* eventCenter, IKcNetStrokeController* controller,
                                         QObject* parent);
};
