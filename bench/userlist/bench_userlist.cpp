// The user list with 200 remote classrooms (engine users, Chinese and Latin school names):
//  - BM_SetUsers: the list filled from the classroom's users (group letters, ordering, rows);
//  - BM_SearchKeystroke: one keystroke in the search field that matches every classroom, the
//    search running from the event loop as it does for a real key press;
//  - BM_RowsFloor: the same 200 rows built and put in a list widget with nothing else (the floor).
// Closing ratios: rows per second of each against the floor.
//
//   bench_userlist [--benchmark_min_time=0.01]   (QT_QPA_PLATFORM=offscreen)
#include <kcratioreporter.h>
#include <kcuser.h>
#include <kcuseritemwidget.h>
#include <kcuserlistwidget.h>
#include <recordingclassroommanager.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kClassrooms = 200;

// The classrooms of the lesson; built once, before any timing.
class Classrooms
{
public:
    Classrooms()
    {
        const QStringList schools{QStringLiteral("\u5317\u4eac\u7b2c\u4e00\u4e2d\u5b66"), "Harbour school",
                                  QStringLiteral("\u4e0a\u6d77\u5b9e\u9a8c\u5c0f\u5b66"), "7th school",
                                  QStringLiteral("\u6df1\u5733\u5916\u56fd\u8bed\u5b66\u6821"), "apple school"};
        for (int i = 0; i < kClassrooms; ++i) {
            const int uid = 1000 + i;
            const QJsonObject record{{"uid", QString::number(uid)},
                                     {"defaultSchoolName", schools.at(i % schools.size()) + QString::number(i)},
                                     {"defaultClassRoomName", QStringLiteral("Room %1").arg(i)},
                                     {"realname", QStringLiteral("Teacher %1").arg(i)}};
            m_users.push_back(std::make_unique<KcUser>(record, 1, true, false, &m_manager));
            if (i % 5 == 0)
                m_users.back()->setStatus(UserStatusOffline);
            m_byUid.insert(uid, m_users.back().get());
        }
    }

    const QMap<int, IKcUser*>& byUid() const { return m_byUid; }

private:
    RecordingClassRoomManager m_manager;
    std::vector<std::unique_ptr<KcUser>> m_users;
    QMap<int, IKcUser*> m_byUid;
};

Classrooms& classrooms()
{
    static Classrooms all;
    return all;
}

void BM_SetUsers(benchmark::State& state)
{
    KcUserListWidget list(nullptr, 1.0);
    list.setMode(2);
    for (auto _ : state) {
        list.setUsers(classrooms().byUid(), true);
        // Rows replaced by the next fill go away here, as between two openings.
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kClassrooms);
}
BENCHMARK(BM_SetUsers)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state)
{
    KcUserListWidget list(nullptr, 1.0);
    list.setMode(2);
    list.setUsers(classrooms().byUid(), true);
    QCoreApplication::processEvents();
    bool longer = false;
    for (auto _ : state) {
        // "Roo" and "Room" both match every classroom: each keystroke rebuilds all 200 rows.
        list.searchField()->setText(longer ? QStringLiteral("Room") : QStringLiteral("Roo"));
        QCoreApplication::processEvents();
        longer = !longer;
        state.PauseTiming();
        if (list.searchList()->count() != kClassrooms)
            state.SkipWithError("the search did not find every classroom");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kClassrooms);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_RowsFloor(benchmark::State& state)
{
    QWidget parent;
    QListWidget view(&parent);
    const QMap<int, IKcUser*>& users = classrooms().byUid();
    for (auto _ : state) {
        view.clear();
        for (IKcUser* user : users) {
            auto* row = new KcUserItemWidget(&parent, 1.0);
            row->setUser(2, QStringLiteral("A"), user, true);
            auto* item = new QListWidgetItem(&view);
            item->setSizeHint(QSize(560, 60));
            view.setItemWidget(item, row);
        }
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kClassrooms);
}
BENCHMARK(BM_RowsFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    classrooms();
    KcRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("fill against rows alone (rows/s)", "BM_SetUsers", "BM_RowsFloor");
    reporter.printRatio("search keystroke against rows alone (rows/s)", "BM_SearchKeystroke", "BM_RowsFloor");
    benchmark::Shutdown();
    return 0;
}
