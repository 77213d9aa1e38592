#pragma once

#include <kcuser.h>
#include <recordingclassroommanager.h>

#include <QJsonObject>
#include <QString>
#include <memory>
#include <vector>

// Remote classrooms as the engine makes them: real users over a classroom manager that records
// what they send, so their audio, hand and presence signals are the engine's own.
class SpeakerUsers
{
public:
    static constexpr int kLocalUid = 200101;

    SpeakerUsers()
    {
        m_local = std::make_unique<KcUser>(kLocalUid, &m_manager);
        m_manager.setLocalUser(m_local.get());
        m_manager.putUser(kLocalUid, m_local.get());
    }

    KcUser* add(int uid, const QString& school, const QString& room = QStringLiteral("Room"),
                const QString& name = QStringLiteral("Teacher"), int role = 1)
    {
        const QJsonObject record{{"uid", QString::number(uid)},
                                 {"defaultSchoolName", school},
                                 {"defaultClassRoomName", room},
                                 {"realname", name},
                                 {"mobile", QString::number(13900000000LL + uid)}};
        m_users.push_back(std::make_unique<KcUser>(record, role, true, false, &m_manager));
        KcUser* user = m_users.back().get();
        m_manager.putUser(static_cast<unsigned>(uid), user);
        return user;
    }

    // The classroom's users by uid, the own classroom included, as the list is handed them.
    QMap<int, IKcUser*> byUid() const
    {
        QMap<int, IKcUser*> users;
        const QMap<unsigned, IKcUser*> all = const_cast<RecordingClassRoomManager&>(m_manager).getUsers();
        for (auto it = all.constBegin(); it != all.constEnd(); ++it)
            users.insert(static_cast<int>(it.key()), it.value());
        return users;
    }

    RecordingClassRoomManager* manager() { return &m_manager; }
    KcUser* local() const { return m_local.get(); }

private:
    RecordingClassRoomManager m_manager;
    std::unique_ptr<KcUser> m_local;
    std::vector<std::unique_ptr<KcUser>> m_users;
};
