// Byte streams arriving on an IPC connection, cut into texts by the channel's frame decoder.
// The first byte chooses where the stream is split into reads; whatever the split, the texts
// must be the same as when the whole stream arrives at once.
#include "kcfuzzapp.h"
#include "kcipcframedecoder.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure();
    if (size < 1)
        return 0;
    const int step = 1 + data[0];
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), int(size - 1));

    KcIpcFrameDecoder whole;
    const QStringList expected = whole.feed(stream);

    KcIpcFrameDecoder pieces;
    QStringList texts;
    for (int at = 0; at < stream.size(); at += step)
        texts += pieces.feed(stream.mid(at, step));
    KC_FUZZ_CHECK(texts == expected);
    KC_FUZZ_CHECK(pieces.hasPartialFrame() == whole.hasPartialFrame());
    return 0;
}
