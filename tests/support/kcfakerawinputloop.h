#pragma once

#include "ikcrawinputloop.h"
#include "kcfakerawinput.h"

#include <memory>

// One loop of the fake raw input: records registrations and hands the test's input to run().
class KcFakeRawInputLoop : public IKcRawInputLoop
{
public:
    explicit KcFakeRawInputLoop(std::shared_ptr<KcFakeRawInput::State> state);

    bool create() override;
    bool registerDevices(const QVector<UsagePair>& pairs, bool sink) override;
    bool registerDevice(quint16 usagePage, quint16 usage, bool on) override;
    void run(const InputHandler& onInput) override;
    void postQuit() override;

private:
    std::shared_ptr<KcFakeRawInput::State> m_state;
    bool m_quit = false; // guarded by the state's mutex
};
