#pragma once

#include "kcipc_global.h"

#include <QObject>
#include <QString>

// Short texts between the processes of one machine on a numbered channel.
// Each text reaches, whole and in the order one sender sent them, every KcIPC object of the same
// channel in the other processes; several objects of a channel in one process each get a copy.
// Texts sent while no other process listens are lost. Fire and forget: nothing comes back.
class KCIPC_EXPORT KcIPC : public QObject
{
    Q_OBJECT
public:
    // `reserved` is accepted for the callers' sake and has no meaning.
    KcIPC(int channel, bool reserved, QObject* parent = nullptr);
    ~KcIPC() override;

    int channel() const { return m_channel; }

    // Sends one text to the channel. Safe to call from any thread.
    void sentInfo(const QString& text);

signals:
    // One received text, emitted on this object's thread.
    void sigRecvInfo(const QString& text);

private:
    Q_INVOKABLE void deliver(const QString& text);
    friend class KcIpcChannelHub;

    int m_channel = 0;
};
