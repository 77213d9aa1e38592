// The stroke segment's bytes as another process may have left them: the input is copied over a
// small segment, which the canvas program reads as it finds it; copied again, the classroom
// program appends a record behind the list it finds and the canvas program takes the records.
// A record that was appended must come out last, unchanged.
#include "kcfuzzapp.h"
#include "kcstrokesegment.h"

#include <QSharedMemory>
#include <QTemporaryDir>

#include <cstring>

namespace {

constexpr int kSegmentSize = 4096;
const QByteArray kRecord = R"({"jsonarray":[{"cmdarr":[{"m_type":"del_as"}]}]})";

void fill(QSharedMemory* memory, const uint8_t* data, size_t size)
{
    auto* base = static_cast<char*>(memory->data());
    const int copied = int(qMin<size_t>(size, size_t(memory->size())));
    std::memcpy(base, data, size_t(copied));
    std::memset(base + copied, 0, size_t(memory->size() - copied));
}

// Takes every record; the mapping is whole pages, so a read past the segment's end would go
// unnoticed: the records, each behind its count, must fit in the segment.
QList<QByteArray> takeChecked(KcStrokeSegment& reader)
{
    const QList<QByteArray> records = reader.takeAll();
    qint64 taken = 0;
    for (const QByteArray& record : records) {
        KC_FUZZ_CHECK(!record.isEmpty());
        taken += KcStrokeSegment::LengthBytes + record.size();
        KcStrokeSegment::batchesOf(record);
    }
    KC_FUZZ_CHECK(taken <= kSegmentSize);
    KC_FUZZ_CHECK(reader.takeAll().isEmpty());
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure();
    static QTemporaryDir folder;
    static QSharedMemory* const memory = [] {
        KcStrokeSegment creator(folder.path(), kSegmentSize);
        KC_FUZZ_CHECK(creator.open());
        auto* held = new QSharedMemory;
        held->setNativeKey(KcStrokeSegment::nativeKeyIn(folder.path()));
        KC_FUZZ_CHECK(held->attach());
        return held;
    }();

    // The canvas program keeps its reader for its whole run; a writer is new each time, so that
    // it knows nothing of the list it finds.
    static KcStrokeSegment reader(folder.path(), kSegmentSize);

    fill(memory, data, size);
    takeChecked(reader);

    fill(memory, data, size);
    KcStrokeSegment writer(folder.path(), kSegmentSize);
    const KcStrokeSegment::AppendResult appended = writer.append(kRecord);
    const QList<QByteArray> records = takeChecked(reader);
    if (appended == KcStrokeSegment::AppendResult::Appended)
        KC_FUZZ_CHECK(!records.isEmpty() && records.last() == kRecord);
    return 0;
}
