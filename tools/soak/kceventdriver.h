#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class KcClassroomProcess;

// The lesson's classroom events, one at a time through the programs' class probes, going round:
// the listener raises and lowers its hand; the speaker begins an interaction with the listener
// (a click on its tile), mutes and unmutes it in the interaction window, and closes the window.
// Each action is the press a user would make; what it should send (sender, event id and the
// property that tells it) is recorded with the time, and whether the receiving classroom showed
// it by the time of the next action.
class KcEventDriver
{
public:
    struct Expected
    {
        QString sender;     // uid
        QString eventId;
        QString field;      // the property that tells the action
        bool value = false;
        bool matches(const QString& fromUid, const QJsonObject& event) const;
    };
    struct Action
    {
        QString name;
        qint64 atMs = 0;
        Expected expected;
        bool pressed = false;  // the probe found and pressed the control
        bool shown = false;    // the receiver showed it by the next action
    };

    KcEventDriver(KcClassroomProcess* speaker, KcClassroomProcess* listener, const QString& speakerUid,
                  const QString& listenerUid);

    // Checks the previous action at its receiver, then performs the next one.
    void step();
    // Checks the last action at its receiver.
    void finish();

    QList<Action> actions() const { return m_actions; }

private:
    enum class Kind { HandUp, HandDown, BeginInteraction, Mute, Unmute, EndInteraction };

    bool press(Kind kind);
    bool shownAtReceiver(Kind kind) const;
    Expected expectedOf(Kind kind) const;
    static QString nameOf(Kind kind);

    KcClassroomProcess* m_speaker;
    KcClassroomProcess* m_listener;
    QString m_speakerUid;
    QString m_listenerUid;
    int m_next = 0;
    Kind m_lastKind = Kind::HandUp;
    QList<Action> m_actions;
};
