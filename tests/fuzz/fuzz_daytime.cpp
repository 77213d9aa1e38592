// Daytime replies as the clock sync reads them: the first four bytes give the clock's time
// (seconds into a year), the fifth the size of each socket read, the rest is what the server sent.
// A time that is set has the reply's time of day and lies within half a day of the clock.
#include "kcadjustlocaltime.h"
#include "kcclocksyncconstants.h"
#include "kcdaytimereply.h"
#include "kcfuzzapp.h"
#include "ikcsystemclock.h"

#include <QtEndian>

namespace {

class RecordingClock : public IKcSystemClock
{
public:
    QDateTime currentUtc() const override { return now; }
    bool setUtc(const QDateTime& utc) override
    {
        set = utc;
        return true;
    }
    QDateTime now;
    QDateTime set;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace KcClockSyncConstants;
    KcFuzzApp::ensure(true);
    static KcAdjustLocalTime* const sync = new KcAdjustLocalTime;
    if (size < 5)
        return 0;
    RecordingClock clock;
    clock.now = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)
                        .addMSecs(qint64(qFromBigEndian<quint32>(data) % (366u * 86400u)) * 1000 + data[4] * 3);
    sync->setClock(&clock);

    const int step = 1 + data[4];
    const QByteArray reply(reinterpret_cast<const char*>(data + 5), int(size - 5));
    QByteArray received;
    QByteArray line;
    for (int at = 0; line.isEmpty() && at < reply.size() && received.size() < kMaxReplyBytes; at += step) {
        received += reply.mid(at, qMin(step, kMaxReplyBytes - received.size()));
        line = KcDaytimeReply::firstLine(received, false);
    }
    if (line.isEmpty())
        line = KcDaytimeReply::firstLine(received, true);
    if (!line.isEmpty()) {
        const QStringList fields = KcDaytimeReply::timeFields(line);
        sync->setSystemTimeOfDay(fields);
        if (clock.set.isValid()) {
            KC_FUZZ_CHECK(clock.set.time().hour() == fields.value(0).toInt());
            KC_FUZZ_CHECK(clock.set.time().minute() == fields.value(1).toInt());
            KC_FUZZ_CHECK(clock.set.time().second() == fields.value(2).toInt());
            KC_FUZZ_CHECK(qAbs(clock.now.msecsTo(clock.set)) <= 12 * 3600 * 1000);
        }
    }
    sync->setClock(nullptr);
    return 0;
}
