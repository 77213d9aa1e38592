#pragma once

#include "ikcrawinput.h"

#include <QQueue>

#include <condition_variable>
#include <memory>
#include <mutex>

// Raw input for tests: a fixed device list, and loops that record their registrations and
// deliver the input the test hands in.
class KcFakeRawInput : public IKcRawInput
{
public:
    struct Registration
    {
        QVector<IKcRawInputLoop::UsagePair> pairs;
        bool on = false;
        bool result = false;
    };
    struct Input
    {
        QByteArray reports;
        int count = 0;
        int size = 0;
    };
    // What the loops share with the test.
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        QVector<KcRawHidDevice> devices;
        int listCalls = 0;
        QVector<Registration> registrations;
        QQueue<Input> inputs;
        int runs = 0; // loops that entered run()
        bool running = false;
        bool quit = false;
    };

    KcFakeRawInput();

    bool deviceList(QVector<KcRawHidDevice>* devices) override;
    std::unique_ptr<IKcRawInputLoop> createLoop() override;

    void setDevices(const QVector<KcRawHidDevice>& devices);
    int listCalls() const;
    QVector<Registration> registrations() const;
    // Waits until count loops have entered run().
    bool waitForRuns(int count, int milliseconds) const;
    bool isRunning() const;
    // Delivered by the running (or next) loop.
    void deliver(const QByteArray& reports, int count, int size);

private:
    std::shared_ptr<State> m_state;
};
