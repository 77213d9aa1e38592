#pragma once

#include <QObject>

class KcClassRoomManager;
class KcEventHandler;

// The least object graph classroom events run through: a listener classroom's real classroom
// manager and event handler in a course whose speaker is SpeakerUid. Made once per process.
class KcFuzzClassroom
{
public:
    static constexpr qint64 SpeakerUid = 200101;
    static constexpr qint64 OwnUid = 200102;
    static constexpr char CourseId[] = "course-fuzz";

    static KcFuzzClassroom& instance();

    KcEventHandler* handler() const { return m_handler; }
    KcClassRoomManager* manager() const { return m_manager; }
    // Whether a screen-facing signal was emitted since the last reset.
    bool dispatched() const { return m_dispatched; }
    void resetDispatched() { m_dispatched = false; }

private:
    KcFuzzClassroom();

    QObject m_properties;
    KcClassRoomManager* m_manager = nullptr;
    KcEventHandler* m_handler = nullptr;
    bool m_dispatched = false;
};
