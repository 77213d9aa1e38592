/*
 * Hands out the pointers given to its constructor, and null for the state monitor and the version
 * checker, so that code asking the network centre for its parts reaches the test's own objects.
 */
#pragma once

#include "ikcnetworkmanager.h"

#include <QObject>
#include <QString>

// The network centre as the actions and scenarios see it, handing out the given fakes.
class FakeNetWorkManager : public QObject, public IKcNetWorkManager
{
    Q_OBJECT

public:
    FakeNetWorkManager(IKcHttpRequester* requester, IKcUserActionManager* sink, IKcLoginManager* login)
        : m_requester(requester)
        , m_sink(sink)
        , m_login(login)
    {
    }

    QObject* getObject() override { return this; }
    IKcNetWorkStateMonitor* getNetWorkStateMonitor() override { return nullptr; }
    IKcHttpRequester* getHttpRequester() override { return m_requester; }
    IKcUserActionManager* getUserActionManager() override { return m_sink; }
    IKcLoginManager* getLoginManager() override { return m_login; }
    IKcVersionChecker* getVersionChecker() override { return nullptr; }
    void setLanguage(QString) override {}

private:
    // None of the three is owned: the test keeps them alive while this object is in use.
    IKcHttpRequester* m_requester = nullptr;
    IKcUserActionManager* m_sink = nullptr;
    IKcLoginManager* m_login = nullptr;
};
