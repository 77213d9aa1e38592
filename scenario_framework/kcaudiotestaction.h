#pragma once

#include "kcbasecustomaction.h"

#include <QString>

class IKcDeviceManger;

// Starts or stops the speaker test with an audio file. Each trigger may change any of the
// parameters; those it leaves out keep their last value.
class KcAudioTestAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcAudioTestAction(IKcDeviceManger* devices, QObject* parent);
    ~KcAudioTestAction() override;

    // info: {"property": {"path", "teston", "deviceType", "volume"}} (any of them).
    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private:
    void takeParameters(const QJsonObject& parameters);

    IKcDeviceManger* m_deviceManager = nullptr;
    QString m_path;
    bool m_testOn = false;
    // Kept for the pages that send them; the test does not use them.
    QString m_deviceType;
    int m_volume = 0;
};
