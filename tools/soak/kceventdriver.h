#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class KcClassroomProcess;

// The lesson's classroom events, one at a time through the programs' class probes, going round:
// the first listener raises and lowers its hand; the speaker begins an interaction with it (a
// click on its tile), mutes and unmutes it in the interaction window, and closes the window; the
// second listener raises and lowers its hand. Each action is the press a user would make; what it
// should send (sender, event id and the property that tells it) is recorded with the time, and
// whether the receiving classroom showed it by the time of the next action.
class KcEventDriver
{
public:
    struct Listener
    {
        KcClassroomProcess* process = nullptr;
        QString uid;
    };
    struct Expected
    {
        QString sender;     // uid
        QString eventId;
        QString field;      // the property that tells the action
        bool value = false;
        QString subject;    // the classroom it is about (its property "uid")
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

    KcEventDriver(KcClassroomProcess* speaker, const QString& speakerUid, const QList<Listener>& listeners);

    // Whether the next action's control can be used now: a listener's hand button is off while its
    // classroom finds the back end unreachable, as for a person.
    bool ready() const;
    // Checks the previous action at its receiver, then performs the next one. False, with nothing
    // done, when its control turned unusable since ready() said it was (a listener's classroom
    // just found the back end gone): a press on it would do nothing. With force the press is
    // recorded anyway, as one whose control was not there.
    bool step(bool force = false);
    // Checks the last action at its receiver.
    void finish();
    // Whether the next action begins a round: every hand down, no interaction open.
    bool atRoundStart() const;

    QList<Action> actions() const { return m_actions; }
    // After whole rounds the classrooms show one state: the speaker sees no hand raised (its users
    // and its hand-up badge), no listener is in an interaction or muted by one. What differs.
    QStringList finalStateDifferences() const;

private:
    enum class Kind { HandUp, HandDown, BeginInteraction, Mute, Unmute, EndInteraction, SecondHandUp, SecondHandDown };
    enum class Press { Pressed, Disabled, Missing };

    Press press(Kind kind);
    bool shownAtReceiver(Kind kind) const;
    Expected expectedOf(Kind kind) const;
    const Listener& handOf(Kind kind) const;
    const Listener& first() const { return m_listeners.first(); }
    static QString nameOf(Kind kind);

    KcClassroomProcess* m_speaker;
    QString m_speakerUid;
    QList<Listener> m_listeners;
    int m_next = 0;
    Kind m_lastKind = Kind::HandUp;
    QList<Action> m_actions;
};
