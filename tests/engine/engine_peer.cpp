// A second classroom for the channel tests: joins the channel named on the command line as the
// speaker classroom with the given uid, prints every event message its engine produces as one
// line ("dispatch {...}" or "send {...}"), and leaves on "quit" or when its input closes. An event
// message reaching its sink after the sink went ends it with code 3.
#include <ikcclassroommanager.h>
#include <ikceventhandler.h>
#include <kcenginefactory.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSocketNotifier>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Set as the sink goes; checked before the sink touches anything of its own.
std::atomic<bool> g_sinkGone {false};

class PrintingSink : public IKcEventHandler
{
public:
    ~PrintingSink() { g_sinkGone = true; }

    QObject* getObject() override { return nullptr; }
    void reserved(void*) override {}
    void joinCourseGroup(int, QString, int, QString) override {}
    void dispatchEvent(const QJsonObject& message) override { print("dispatch", message); }
    void sendEvent(const QJsonObject& message) override { print("send", message); }
    void setCourseInfo(const QJsonObject&) override {}
    void setHttpRequester(IKcHttpRequester*) override {}

private:
    void print(const char* kind, const QJsonObject& message)
    {
        if (g_sinkGone) {
            std::fprintf(stderr, "%s reached the event sink after it went\n", kind);
            std::_Exit(3);
        }
        QMutexLocker lock(&m_mutex);
        std::printf("%s %s\n", kind, QJsonDocument(message).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    QMutex m_mutex;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: engine_peer <channel> <uid>\n");
        return 2;
    }
    const QString channel = QString::fromLocal8Bit(argv[1]);
    const QString uid = QString::fromLocal8Bit(argv[2]);
    app.setProperty("appID", QStringLiteral("0123456789abcdef0123456789abcdef"));
    app.setProperty("uid", uid);
    app.setProperty("isHD", QStringLiteral("false"));

    PrintingSink sink;
    IKcClassRoomManager* manager = KcEngineFactory::createClassroomManager(&app);
    manager->setEventHandler(&sink);
    manager->joinClassRoomAsSpeaker(QJsonObject {
        {"sc_course_number", channel},
        {"e_code", uid},
        {"sc_id", "1"},
        {"c_name", "Peer room"},
        {"member", QJsonArray()},
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n > 0)
            pending.append(buffer, int(n));
        if (n <= 0 || pending.contains("quit")) {
            input.setEnabled(false);
            manager->leaveClassRoom();
            app.quit();
        }
    });
    const int code = app.exec();
    // The sink goes with this function, the engine only with the application: take the sink out
    // first (this waits for a callback still using it).
    manager->setEventHandler(nullptr);
    return code;
}
