/*
 * Keeps one process-wide list of made-up cameras and their armed faults, and merges in the cameras
 * that an environment variable describes. Lookups go through cameras(), which copies the added
 * cameras under the lock and parses the variable after releasing it. Faults are stored by camera
 * id, apart from the cameras themselves: one can be armed before its camera is added, and it
 * outlives remove().
 */
#include "kcsyntheticcameras.h"

#include "kccapturelog.h"

#include <QHash>
#include <QRegularExpression>

#include <mutex>

namespace KcCapture {

namespace {

struct Faults
{
    // Keyed by the fault's enum value as an int, so arming the same fault again just replaces its
    // parameter.
    QHash<int, int> armed; // fault -> parameter
};

struct Registry
{
    std::mutex mutex;
    QList<KcSyntheticCamera> added;
    QHash<QString, Faults> faults;
};

Registry& registry()
{
    // Built at the first call, which C++ makes thread-safe, so the registry exists however early
    // another static initialiser asks for it.
    static Registry instance;
    return instance;
}

bool parseCapability(const QString& text, Capability* capability)
{
    // At most five digits per dimension keeps toInt() from overflowing; the real limits are
    // checked after the match.
    static const QRegularExpression pattern(QStringLiteral("^(MJPG|YUY2):(\\d{1,5})x(\\d{1,5})@(\\d+(?:\\.\\d+)?)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    const QByteArray code = match.captured(1).toLatin1();
    capability->fourcc = fourCC(code[0], code[1], code[2], code[3]);
    capability->width = match.captured(2).toInt();
    capability->height = match.captured(3).toInt();
    capability->fps = match.captured(4).toDouble();
    // The width must be even because two YUY2 pixels share one chroma pair, while the height may
    // be odd. "MJPG:641x480@30" matches the pattern but fails here. The output is already filled
    // in by then, so callers must go by the return value.
    return capability->width >= 2 && capability->width % 2 == 0 && capability->height >= 2
        && capability->width <= 8192 && capability->height <= 8192 && capability->fps > 0.0
        && capability->fps <= 240.0;
}

} // namespace

void KcSyntheticCameras::add(const KcSyntheticCamera& camera)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (KcSyntheticCamera& existing : r.added) {
        if (existing.id == camera.id) {
            existing = camera;
            return;
        }
    }
    r.added.append(camera);
}

void KcSyntheticCameras::remove(const QString& id)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (int i = 0; i < r.added.size(); ++i) {
        // add() keeps ids unique, so the first match is the only one.
        if (r.added.at(i).id == id) {
            r.added.removeAt(i);
            return;
        }
    }
}

void KcSyntheticCameras::reset()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.added.clear();
    r.faults.clear();
}

QList<KcSyntheticCamera> KcSyntheticCameras::cameras()
{
    QList<KcSyntheticCamera> all;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        all = r.added;
    }
    const QList<KcSyntheticCamera> fromEnvironment = parse(qEnvironmentVariable(EnvironmentVariable));
    for (const KcSyntheticCamera& camera : fromEnvironment) {
        bool taken = false;
        // The list grows as the loop runs, so this also drops a second environment camera that
        // repeats the id of an earlier one.
        for (const KcSyntheticCamera& existing : qAsConst(all))
            taken = taken || existing.id == camera.id;
        if (!taken)
            all.append(camera);
    }
    return all;
}

bool KcSyntheticCameras::find(const QString& id, KcSyntheticCamera* camera)
{
    for (const KcSyntheticCamera& candidate : cameras()) {
        if (candidate.id == id) {
            if (camera)
                *camera = candidate;
            return true;
        }
    }
    return false;
}

void KcSyntheticCameras::arm(const QString& id, KcSyntheticFault fault, int parameter)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // operator[] creates the entry when the id is new; no camera of that id has to exist.
    r.faults[id].armed.insert(int(fault), parameter);
}

void KcSyntheticCameras::disarm(const QString& id, KcSyntheticFault fault)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.faults.find(id);
    if (it != r.faults.end())
        it->armed.remove(int(fault));
}

bool KcSyntheticCameras::isArmed(const QString& id, KcSyntheticFault fault, int* parameter)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.faults.constFind(id);
    // An id whose faults were all disarmed keeps an empty entry, so the inner map has to be asked
    // too. When the answer is false, the caller's parameter stays untouched.
    if (it == r.faults.constEnd() || !it->armed.contains(int(fault)))
        return false;
    if (parameter)
        *parameter = it->armed.value(int(fault));
    return true;
}

QList<KcSyntheticCamera> KcSyntheticCameras::parse(const QString& text)
{
    QList<KcSyntheticCamera> list;
    // Empty entries are skipped, so a trailing ";" does no harm; the number in the warning counts
    // the remaining entries from 1.
    const QStringList entries = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList parts = entries.at(i).split(QLatin1Char('|'));
        KcSyntheticCamera camera;
        bool valid = parts.size() == 3;
        if (valid) {
            camera.id = parts.at(0).trimmed();
            camera.name = parts.at(1).trimmed();
            valid = !camera.id.isEmpty() && !camera.name.isEmpty();
            for (const QString& item : parts.at(2).split(QLatin1Char(','))) {
                Capability capability;
                // One bad capability rejects the whole camera. An empty third field still splits
                // into one empty item, which fails to parse, so an accepted camera has at least
                // one capability.
                valid = valid && parseCapability(item, &capability);
                camera.capabilities.append(capability);
            }
        }
        if (valid)
            list.append(camera);
        else
            qCWarning(lcKcCapture).noquote() << EnvironmentVariable << "camera" << i + 1
                                             << "skipped: expected id|name|MJPG:1920x1080@30,...";
    }
    return list;
}

} // namespace KcCapture
