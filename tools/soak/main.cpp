// The soak run of a whole lesson on this machine: a speaker and a listener classroom with their
// canvas programs, the shipped broker and the back-end stand-in, loaded with strokes and classroom
// events for the asked minutes while the broker is killed and restarted, the whiteboard service
// refuses for a while and the listener's canvas program is killed and reopened; then checked.
// Exit code 0 when every check holds, 1 when one fails, 2 on a bad command line. Needs a display.
#include "kcsoakoptions.h"
#include "kcsoakrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>

namespace {

// Marks a folder as a soak run's, so that the next run may empty it.
constexpr char FolderMark[] = ".kcsoak";

// A folder of a lesson starts empty: a new one, or an earlier run's emptied; any other is refused.
bool prepareFolder(const QString& path, QString* error)
{
    QDir folder(path);
    const bool earlierRun = folder.exists(QLatin1String(FolderMark));
    if (folder.exists() && !folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!earlierRun) {
            *error = QStringLiteral("%1 is not empty and holds no earlier soak run").arg(path);
            return false;
        }
        if (!folder.removeRecursively()) {
            *error = QStringLiteral("cannot empty %1").arg(path);
            return false;
        }
    }
    QFile mark(folder.filePath(QLatin1String(FolderMark)));
    if (!QDir().mkpath(path) || !mark.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot make %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KcSoakOptions options;
    QString error;
    if (!KcSoakOptions::parse(app.arguments(), &options, &error)) {
        std::fprintf(stderr, "kcsoak: %s\n%s\n", qPrintable(error), qPrintable(KcSoakOptions::usage()));
        return 2;
    }
    if (!options.folder.isEmpty() && !prepareFolder(options.folder, &error)) {
        std::fprintf(stderr, "kcsoak: %s\n", qPrintable(error));
        return 2;
    }
    // Interrupted, the run still stops the lesson's programs it started.
    std::signal(SIGINT, [](int) { KcSoakRun::askToStop(); });
    std::signal(SIGTERM, [](int) { KcSoakRun::askToStop(); });
    KcSoakRun run(options);
    return run.run();
}
