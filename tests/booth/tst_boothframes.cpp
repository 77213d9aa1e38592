// The booth's pure parts: the capture format choice, the frame queue and the conversion of
// test-card samples into I420 pictures.
#include "testcardpicture.h"

#include <kcboothconverter.h>
#include <kcboothformatchoice.h>
#include <kctestcard.h>
#include <kcvideopackagequeue.h>

#include <QtTest>

#include <turbojpeg.h>

#include <vector>

using KcCapture::Capability;
using KcCapture::FourCC_MJPG;
using KcCapture::FourCC_YUY2;
using KcCapture::KcTestCard;

Q_DECLARE_METATYPE(QList<Capability>)

namespace {

// Two formats outside the MJPG and YUY2 preference, for the rows where a camera offers something
// else.
const std::uint32_t FourCC_NV12 = KcCapture::fourCC('N', 'V', '1', '2');
const std::uint32_t FourCC_H264 = KcCapture::fourCC('H', '2', '6', '4');
// Differs from the 16 and 128 of black bars, so an untouched area and a blackened one can't be
// confused.
constexpr unsigned char kMarker = 7; // what the destination held before the conversion

// The test card's JPEG (4:2:2, as cameras send it) compressed again with another chroma layout.
QByteArray recompressed(const QByteArray& jpeg, int width, int height, int subsampling)
{
    // Stays empty when either step fails, which the conversion rows would then show as a wrong
    // picture.
    QByteArray out;
    tjhandle decompressor = tjInitDecompress();
    tjhandle compressor = tjInitCompress();
    // Three bytes per RGB pixel without padding, which is what the pitch of 0 in both calls stands
    // for. For 1920x1080 that makes 6220800 bytes.
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    // Null with size 0 makes the library allocate the output, so it must be released with tjFree()
    // and not with delete.
    unsigned char* compressed = nullptr;
    unsigned long size = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.constData());
    if (tjDecompress2(decompressor, bytes, jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0) == 0
        && tjCompress2(compressor, rgb.data(), width, 0, height, TJPF_RGB, &compressed, &size,
                       subsampling, 90, 0)
            == 0)
        out = QByteArray(reinterpret_cast<const char*>(compressed), int(size));
    // The QByteArray already has its own copy. The call also accepts null, as when decoding
    // failed.
    tjFree(compressed);
    tjDestroy(compressor);
    tjDestroy(decompressor);
    return out;
}

// Builds the input named by a row's sample column. YUY2 ignores the kind, and an unlisted kind
// such as "card" yields the plain JPEG.
QByteArray sample(const QString& kind, std::uint32_t fourcc, int width, int height)
{
    if (fourcc == FourCC_YUY2)
        return KcTestCard::yuy2(width, height, 0);
    // Half of both sides: a 640x480 format is given a 320x240 JPEG, valid in itself but not what
    // was agreed on.
    if (kind == "other size")
        return KcTestCard::mjpg(width / 2, height / 2, 0);
    const QByteArray jpeg = KcTestCard::mjpg(width, height, 0);
    if (kind == "card 4:2:0")
        return recompressed(jpeg, width, height, TJSAMP_420);
    if (kind == "card 4:4:4")
        return recompressed(jpeg, width, height, TJSAMP_444);
    if (kind == "card grey")
        return recompressed(jpeg, width, height, TJSAMP_GRAY);
    // Cutting the file in the middle keeps its beginning, so the damage lies in the picture data
    // further on.
    return kind == "truncated" ? jpeg.left(jpeg.size() / 2) : jpeg;
}

QByteArray bytes(int length, char value)
{
    return QByteArray(length, value);
}

// An empty array stands for a refused pop. The default capacity exceeds the largest sample pushed
// here, 300 bytes, so only a test that wants a short buffer has to bring its own.
QByteArray pop(kcbooth::KcVideoPackageQueue& queue, int capacity = 1024)
{
    QByteArray buffer(capacity, 0);
    int length = capacity;
    if (!queue.popVideoData(buffer.data(), &length))
        return QByteArray();
    return buffer.left(length);
}

} // namespace

// Each case builds its own queue or converter, so there is no shared state and nothing to clean up
// between them.
class TestBoothFrames : public QObject
{
    Q_OBJECT

private slots:
    void formatChoice_data();
    void formatChoice();

    void queueDropsOldestOfFive();
    void queueGrowsForLargerSample();
    void queueNullLengthTakesNothing();
    void queuePushAfterCloseUntilNextFormat();
    void queueSecondFormatChoiceKeepsBuffers();
    void queueSampleLargerThanCallerBuffer();

    void convert_data();
    void convert();
};

void TestBoothFrames::formatChoice_data()
{
    QTest::addColumn<QList<Capability>>("capabilities");
    // An index into the list, or -1 when the list is empty.
    QTest::addColumn<int>("chosen");

    QTest::newRow("MJPG wins over a wider YUY2")
        << QList<Capability> {{FourCC_MJPG, 1920, 1080, 30}, {FourCC_MJPG, 1280, 720, 30},
                              {FourCC_YUY2, 2592, 1944, 5}}
        << 0;
    QTest::newRow("widest MJPG listed last")
        << QList<Capability> {{FourCC_MJPG, 640, 480, 30}, {FourCC_YUY2, 1920, 1080, 5},
                              {FourCC_MJPG, 1280, 720, 30}}
        << 2;
    // Only the width is compared: 1280x960 has more pixels, but the earlier 1280x720 stays chosen.
    QTest::newRow("equal widths: the first listed")
        << QList<Capability> {{FourCC_YUY2, 640, 480, 30}, {FourCC_MJPG, 1280, 720, 30},
                              {FourCC_MJPG, 1280, 960, 15}}
        << 1;
    // NV12 is the widest at 3840 but doesn't take part as long as a YUY2 entry exists; 1280 beats
    // 640, which gives index 2.
    QTest::newRow("no MJPG: the widest YUY2")
        << QList<Capability> {{FourCC_NV12, 3840, 2160, 30}, {FourCC_YUY2, 640, 480, 30},
                              {FourCC_YUY2, 1280, 720, 10}}
        << 2;
    // Here the width plays no role: the wider NV12 entry loses to the first one.
    QTest::newRow("neither: the first")
        << QList<Capability> {{FourCC_H264, 1920, 1080, 30}, {FourCC_NV12, 3840, 2160, 30}} << 0;
    QTest::newRow("none") << QList<Capability> {} << -1;
}

void TestBoothFrames::formatChoice()
{
    QFETCH(QList<Capability>, capabilities);
    QFETCH(int, chosen);
    QCOMPARE(KcBoothFormat::chooseCapability(capabilities), chosen);
}

// The queue holds four samples. The fifth push still succeeds and costs the oldest, so '1' is
// missing and the pops begin with '2'.
void TestBoothFrames::queueDropsOldestOfFive()
{
    kcbooth::KcVideoPackageQueue queue;
    queue.onFormatChanged(8);
    for (char n = '1'; n <= '5'; ++n)
        QVERIFY(queue.pushFrame(bytes(8, n).constData(), 8));
    for (char n = '2'; n <= '5'; ++n)
        QCOMPARE(pop(queue), bytes(8, n));
    // All four are taken, and one more pop finds nothing.
    QCOMPARE(pop(queue), QByteArray());
}

void TestBoothFrames::queueGrowsForLargerSample()
{
    kcbooth::KcVideoPackageQueue queue;
    queue.onFormatChanged(8);
    QByteArray large(300, 0);
    // The bytes count up and wrap after 255, so a sample cut at the announced 8 bytes or copied to
    // a wrong place would not compare equal.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i);
    QVERIFY(queue.pushFrame(large.constData(), large.size()));
    QCOMPARE(pop(queue), large);
}

void TestBoothFrames::queueNullLengthTakesNothing()
{
    kcbooth::KcVideoPackageQueue queue;
    queue.onFormatChanged(8);
    QVERIFY(queue.pushFrame(bytes(8, 'a').constData(), 8));
    QByteArray buffer(8, 0);
    // Without a length the capacity is unknown. The call fails and must leave the sample in place
    // for the pop that follows.
    QVERIFY(!queue.popVideoData(buffer.data(), nullptr));
    QCOMPARE(pop(queue), bytes(8, 'a'));
}

void TestBoothFrames::queuePushAfterCloseUntilNextFormat()
{
    kcbooth::KcVideoPackageQueue queue;
    // A new queue takes nothing until a format has been announced.
    QVERIFY(!queue.pushFrame(bytes(8, 'a').constData(), 8));
    queue.onFormatChanged(8);
    QVERIFY(queue.pushFrame(bytes(8, 'a').constData(), 8));
    queue.close();
    // Closing discards what was still waiting, not just later pushes.
    QCOMPARE(pop(queue), QByteArray());
    QVERIFY(!queue.pushFrame(bytes(8, 'b').constData(), 8));
    // The same size as before is enough to open the queue again.
    queue.onFormatChanged(8);
    QVERIFY(queue.pushFrame(bytes(8, 'c').constData(), 8));
    QCOMPARE(pop(queue), bytes(8, 'c'));
}

void TestBoothFrames::queueSecondFormatChoiceKeepsBuffers()
{
    kcbooth::KcVideoPackageQueue queue;
    queue.onFormatChanged(8);
    QVERIFY(queue.pushFrame(bytes(8, 'a').constData(), 8));
    // On a queue that is already open, even a larger size must not throw away the waiting sample.
    queue.onFormatChanged(64);
    QCOMPARE(pop(queue), bytes(8, 'a'));
}

void TestBoothFrames::queueSampleLargerThanCallerBuffer()
{
    kcbooth::KcVideoPackageQueue queue;
    queue.onFormatChanged(32);
    QVERIFY(queue.pushFrame(bytes(32, 'a').constData(), 32));
    QVERIFY(queue.pushFrame(bytes(8, 'b').constData(), 8));
    QByteArray buffer(16, 0);
    int length = buffer.size();
    // 32 bytes don't fit into 16: the call fails, with length and buffer left as they were. The
    // sample is still used up, otherwise it would block the queue for this caller forever.
    QVERIFY(!queue.popVideoData(buffer.data(), &length));
    QCOMPARE(length, 16);
    QCOMPARE(buffer, QByteArray(16, 0));
    QCOMPARE(pop(queue), bytes(8, 'b')); // the large one was dropped
}

void TestBoothFrames::convert_data()
{
    QTest::addColumn<std::uint32_t>("fourcc"); // 0: no format chosen yet
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("sample"); // "card" (4:2:2), "card 4:2:0", "card 4:4:4", "card grey",
                                         // "truncated", "other size"
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("destination");
    // -1 is expected just for the missing format. Input that can't be decoded gives 0 and shows
    // itself by the untouched destination.
    QTest::addColumn<int>("result");
    QTest::addColumn<QRect>("picture"); // empty: the destination keeps what it held
    QTest::addColumn<int>("pictureRotation");
    QTest::addColumn<bool>("blackBars"); // outside the picture: black, else as it was

    const QSize hd(640, 360);
    QTest::newRow("no format yet") << 0u << 0 << 0 << "card" << 0 << hd << -1 << QRect() << 0 << false;
    QTest::newRow("MJPG scaled") << FourCC_MJPG << 1920 << 1080 << "card" << 0 << hd << 0
                                 << QRect(0, 0, 640, 360) << 0 << false;
    // Much smaller than the capture: decoded at a reduced size, whatever the chroma layout.
    QTest::newRow("MJPG 4:2:0 scaled") << FourCC_MJPG << 1920 << 1080 << "card 4:2:0" << 0 << hd << 0
                                       << QRect(0, 0, 640, 360) << 0 << false;
    // Turned by 270 the capture is 1080x1920, and a third of that is exactly 360x640.
    QTest::newRow("MJPG 4:4:4 at 270") << FourCC_MJPG << 1920 << 1080 << "card 4:4:4" << 270
                                       << QSize(360, 640) << 0 << QRect(0, 0, 360, 640) << 270 << false;
    // Turned, the capture is 1080x1920. Fitted to 360 rows it is 360 * 1080 / 1920 = 202.5, cut to
    // 202 columns, and centred at (640 - 202) / 2 = 219. The sides keep what they held.
    QTest::newRow("MJPG at 90: 202 wide at column 219")
        << FourCC_MJPG << 1920 << 1080 << "card" << 90 << hd << 0 << QRect(219, 0, 202, 360) << 90 << false;
    QTest::newRow("MJPG at 180") << FourCC_MJPG << 1920 << 1080 << "card" << 180 << hd << 0
                                 << QRect(0, 0, 640, 360) << 180 << false;
    QTest::newRow("MJPG at 270 fills 360x640")
        << FourCC_MJPG << 1920 << 1080 << "card" << 270 << QSize(360, 640) << 0
        << QRect(0, 0, 360, 640) << 270 << false;
    // 360 columns give 360 * 1920 / 1080 = 640 rows, which leaves (720 - 640) / 2 = 40 above and
    // below. Unlike the bars at the sides in the row above, these are painted black.
    QTest::newRow("MJPG at 90 into a tall picture: bars")
        << FourCC_MJPG << 1920 << 1080 << "card" << 90 << QSize(360, 720) << 0
        << QRect(0, 40, 360, 640) << 90 << true;
    // YUY2 takes two bytes per pixel, so a row of 1920 pixels is 3840 bytes long.
    QTest::newRow("YUY2 stride 3840") << FourCC_YUY2 << 1920 << 1080 << "card" << 0 << hd << 0
                                      << QRect(0, 0, 640, 360) << 0 << false;
    // When the destination has the size of the capture, the rotation is not applied, so the card
    // is expected upright despite the 90.
    QTest::newRow("same size at 90: direct, unrotated")
        << FourCC_MJPG << 1280 << 720 << "card" << 90 << QSize(1280, 720) << 0
        << QRect(0, 0, 1280, 720) << 0 << false;
    QTest::newRow("YUY2 same size") << FourCC_YUY2 << 640 << 480 << "card" << 0 << QSize(640, 480)
                                    << 0 << QRect(0, 0, 640, 480) << 0 << false;
    QTest::newRow("another FourCC: nothing decoded")
        << FourCC_NV12 << 640 << 480 << "card" << 0 << QSize(640, 480) << 0 << QRect() << 0 << false;
    // A half-decoded picture must not reach the destination, neither on the direct path nor, in
    // the next row, on the scaled one.
    QTest::newRow("truncated JPEG, same size")
        << FourCC_MJPG << 640 << 480 << "truncated" << 0 << QSize(640, 480) << 0 << QRect() << 0 << false;
    QTest::newRow("truncated JPEG, scaled")
        << FourCC_MJPG << 1280 << 720 << "truncated" << 90 << hd << 0 << QRect() << 0 << false;
    // The JPEG decodes well at 320x240, but its size contradicts the 640x480 format, so it is
    // dropped as a whole.
    QTest::newRow("JPEG of another size, same size")
        << FourCC_MJPG << 640 << 480 << "other size" << 0 << QSize(640, 480) << 0 << QRect() << 0 << false;
    QTest::newRow("JPEG of another size, scaled")
        << FourCC_MJPG << 1280 << 720 << "other size" << 0 << hd << 0 << QRect() << 0 << false;
}

void TestBoothFrames::convert()
{
    QFETCH(std::uint32_t, fourcc);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, sample);
    QFETCH(int, rotation);
    QFETCH(QSize, destination);
    QFETCH(int, result);
    QFETCH(QRect, picture);
    QFETCH(int, pictureRotation);
    QFETCH(bool, blackBars);

    KcBoothConverter converter;
    // A FourCC of 0 leaves setFormat() out, which is the state of a converter before any camera
    // was opened.
    if (fourcc)
        converter.setFormat(width, height, fourcc);
    converter.setRotation(rotation);
    // The fetched column hides the helper of the same name, hence the ::. The minimum of 640x480
    // gives the row without a format, whose size is 0x0, a real JPEG as input.
    const QByteArray src = ::sample(sample, fourcc, qMax(width, 640), qMax(height, 480));
    TestCardPicture dst(destination.width(), destination.height());
    dst.fill(kMarker, kMarker, kMarker);
    const QByteArray before = dst.bytes();

    QCOMPARE(converter.convert(src.constData(), src.size(), dst.frame()), result);

    // With no picture expected, each byte of the three planes must still be the marker.
    if (picture.isEmpty()) {
        QCOMPARE(dst.bytes(), before);
        return;
    }
    const QString card = dst.compareCard(picture, pictureRotation, width, height);
    QVERIFY2(card.isEmpty(), qPrintable(card));
    // Luma 16 with chroma 128 is black in video range. For rows whose picture fills the
    // destination nothing lies outside, so this check passes without comparing a pixel.
    const QString outside = blackBars ? dst.compareOutside(picture, 16, 128)
                                      : dst.compareOutside(picture, kMarker, kMarker);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
}

QTEST_GUILESS_MAIN(TestBoothFrames)
#include "tst_boothframes.moc"
