// The video tile on a real X display with Mesa's software OpenGL: pictures drawn on the GPU and
// read back against a CPU BT.601 reference, pictures held by reference while the sender goes on,
// the placeholder against the participant's status, and rebinding.
#include "fakevideouser.h"
#include "i420picture.h"
#include "kctestroots.h"

#include <kcbasevideowidget.h>
#include <kci420renderer.h>
#include <kcnetworkanomaly.h>
#include <kcopenglwidget.h>
#include <kcuser.h>
#include <videoframe.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace I420Picture;

namespace {

constexpr int kTolerance = 3;
constexpr int kMargin = 4;
// Pictures of one size in a row: textures are specified for the first only.
constexpr int kSameSizePictures = 3;
const Yuv kGreen {145, 54, 34};
const Yuv kMagenta {105, 200, 210};

// A tile of exactly width x height on screen, so each picture sample lands on one pixel.
// Counts the repaint requests a window gets (QWidget::update posts one to its window).
struct UpdateRequestCounter : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

std::unique_ptr<KcBaseVideoWidget> shownTile(int width, int height)
{
    std::unique_ptr<KcBaseVideoWidget> tile(new KcBaseVideoWidget());
    tile->setWindowFlags(Qt::FramelessWindowHint);
    tile->setFixedSize(width, height);
    tile->initWidget();
    tile->show();
    return tile;
}

QRgb centrePixel(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32).pixel(image.width() / 2, image.height() / 2);
}

bool near(QRgb got, QRgb expected)
{
    return std::abs(qRed(got) - qRed(expected)) <= kTolerance && std::abs(qGreen(got) - qGreen(expected)) <= kTolerance
        && std::abs(qBlue(got) - qBlue(expected)) <= kTolerance;
}

} // namespace

class TestVideoTile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display with OpenGL (DISPLAY unset): run under xvfb-run");
        QVERIFY(m_roots.isValid());
        QCoreApplication::instance()->setProperty("scalefactor", 1.0);
        QCoreApplication::instance()->setProperty("isSystemSleeping", false);
    }

    void quadrantPicture_data()
    {
        QTest::addColumn<bool>("throughTile");
        QTest::addColumn<bool>("redFormat");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("tile 640x360") << true << true << 640 << 360;
        // Chroma rows of 683 bytes: sheared unless rows are unpacked byte-aligned.
        QTest::newRow("tile 1366x768") << true << true << 1366 << 768;
        QTest::newRow("luminance textures 1366x768") << false << false << 1366 << 768;
    }

    // Every pixel away from the quadrant borders matches the CPU reference, also after the
    // textures were sized for another picture first; texture storage is specified once per size.
    void quadrantPicture()
    {
        QFETCH(bool, throughTile);
        QFETCH(bool, redFormat);
        QFETCH(int, width);
        QFETCH(int, height);
        QImage image;
        if (throughTile) {
            FakeVideoUser user;
            std::unique_ptr<KcBaseVideoWidget> tile = shownTile(width, height);
            QVERIFY(QTest::qWaitForWindowExposed(tile.get()));
            tile->setIKcUser(&user);
            KcOpenGLWidget* renderer = tile->renderer();
            QCOMPARE(renderer->size(), QSize(width, height));

            const KcI420Renderer& gl = renderer->renderer();

            user.sendFrame(flatFrame(320, 180, kMagenta));
            QTRY_VERIFY(!renderer->currentFrame().isNull());
            QVERIFY(near(centrePixel(renderer->grabFramebuffer()), bt601(kMagenta)));
            QVERIFY(!renderer->isPlaceholderShown());
            QCOMPARE(gl.allocationCount(), int(KcI420Renderer::PlaneCount));

            // A new size specifies the textures again, once; later pictures only refill them.
            for (int i = 0; i < kSameSizePictures; ++i) {
                const KcFrameRef frame = quadrantFrame(width, height);
                user.sendFrame(frame);
                QTRY_COMPARE(renderer->currentFrame().data(), frame.data());
                image = renderer->grabFramebuffer();
            }
            QCOMPARE(gl.uploadCount(), quint64(1 + kSameSizePictures));
            QCOMPARE(gl.allocationCount(), 2 * int(KcI420Renderer::PlaneCount));
            QCOMPARE(gl.pictureSize(), QSize(width, height));
            QVERIFY(gl.usesRedFormat());
        } else {
            QOpenGLContext context;
            QVERIFY(context.create());
            QOffscreenSurface surface;
            surface.setFormat(context.format());
            surface.create();
            QVERIFY(context.makeCurrent(&surface));
            {
                QOpenGLFramebufferObject fbo(width, height);
                QVERIFY(fbo.bind());
                context.functions()->glViewport(0, 0, width, height);
                KcI420Renderer renderer;
                QVERIFY(renderer.initialize(redFormat));
                renderer.upload(flatFrame(320, 180, kMagenta));
                renderer.draw();
                for (int i = 0; i < kSameSizePictures; ++i) {
                    renderer.upload(quadrantFrame(width, height));
                    renderer.draw();
                }
                QCOMPARE(renderer.allocationCount(), 2 * int(KcI420Renderer::PlaneCount));
                image = fbo.toImage();
                renderer.release();
            }
            context.doneCurrent();
        }
        QCOMPARE(image.size(), QSize(width, height));
        QString detail;
        const QPoint mismatch = firstMismatch(image, width, height, kQuadrants, kMargin, kTolerance, &detail);
        QVERIFY2(mismatch == QPoint(-1, -1), qPrintable(detail));
    }

    // The tile keeps the engine user's buffer while it shows it: the user's pool cannot hand that
    // buffer out again, so later pictures written by the sender never change the one drawn.
    void heldPictureSurvivesSenderReuse()
    {
        KcUser user(31, nullptr);
        std::unique_ptr<KcBaseVideoWidget> tile = shownTile(320, 180);
        QVERIFY(QTest::qWaitForWindowExposed(tile.get()));
        tile->setIKcUser(&user);
        KcOpenGLWidget* renderer = tile->renderer();

        const int width = 320;
        const int height = 180;
        std::shared_ptr<unsigned char> sdk = allocate(width, height);
        VideoFrame frame;
        frame.width = width;
        frame.height = height;
        frame.yStride = width;
        frame.uStride = frame.vStride = width / 2;
        frame.yBuffer = sdk.get();
        frame.uBuffer = frame.yBuffer + width * height;
        frame.vBuffer = frame.uBuffer + (width / 2) * (height / 2);

        // Taken by the tile but not drawn yet: the upload reads it at the next paint.
        fillFlat(sdk.get(), width, height, kMagenta);
        user.receiveVideoFrame(&frame, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(!renderer->currentFrame().isNull());
        QCOMPARE(user.framesInUse(), 1);

        // More pictures than the pool has buffers, none of them taken by the tile yet.
        fillFlat(sdk.get(), width, height, kGreen);
        for (int i = 0; i < 8; ++i)
            user.receiveVideoFrame(&frame, true);
        QVERIFY(near(centrePixel(renderer->grabFramebuffer()), bt601(kMagenta)));

        QTRY_VERIFY(near(centrePixel(renderer->grabFramebuffer()), bt601(kGreen)));
        QTRY_COMPARE(user.framesInUse(), 1);
        tile->setIKcUser(nullptr);
        QTRY_COMPARE(user.framesInUse(), 0);
    }

    // A sender of bare pointers may rewrite its buffer right after the signal: the tile drew a copy.
    void pointerPictureIsCopied()
    {
        FakePointerUser user;
        std::unique_ptr<KcBaseVideoWidget> tile = shownTile(320, 180);
        QVERIFY(QTest::qWaitForWindowExposed(tile.get()));
        tile->setIKcUser(&user);
        KcOpenGLWidget* renderer = tile->renderer();

        std::shared_ptr<unsigned char> buffer = allocate(320, 180);
        fillFlat(buffer.get(), 320, 180, kMagenta);
        user.sendFrame(buffer.get(), 320, 180, true);
        QVERIFY(renderer->currentFrame().data() != buffer.get());
        fillFlat(buffer.get(), 320, 180, kGreen);
        QVERIFY(near(centrePixel(renderer->grabFramebuffer()), bt601(kMagenta)));
        QVERIFY(!renderer->isPlaceholderShown());

        // A null pointer flagged normal keeps the picture.
        user.sendFrame(nullptr, 320, 180, true);
        QVERIFY(near(centrePixel(renderer->grabFramebuffer()), bt601(kMagenta)));
        user.sendFrame(buffer.get(), 320, 180, true);
        QVERIFY(near(centrePixel(renderer->grabFramebuffer()), bt601(kGreen)));
    }

    void placeholderFollowsStatus_data()
    {
        QTest::addColumn<int>("statusAtBinding");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<bool>("hasPicture");
        QTest::newRow("never a picture") << 0 << QStringList {} << true << false;
        QTest::newRow("first picture hides it") << 0 << QStringList {"frame"} << false << true;
        QTest::newRow("offline shows it") << 0 << QStringList {"frame", "status1"} << true << true;
        QTest::newRow("picture after offline hides it") << 0 << QStringList {"frame", "status1", "frame"} << false << true;
        QTest::newRow("left keeps it over pictures")
            << 0 << QStringList {"frame", "status2", "frame", "frame"} << true << true;
        QTest::newRow("return alone keeps it") << 0 << QStringList {"status2", "frame", "status0"} << true << true;
        QTest::newRow("picture after return hides it")
            << 0 << QStringList {"status2", "frame", "status0", "frame"} << false << true;
        QTest::newRow("not normal shows it") << 0 << QStringList {"frame", "notNormal"} << true << true;
        QTest::newRow("bound while left") << 2 << QStringList {"frame"} << true << true;
        QTest::newRow("bound while offline") << 1 << QStringList {"frame"} << false << true;
    }

    void placeholderFollowsStatus()
    {
        QFETCH(int, statusAtBinding);
        QFETCH(QStringList, steps);
        QFETCH(bool, placeholder);
        QFETCH(bool, hasPicture);
        FakeVideoUser user;
        user.m_status = UserStatus(statusAtBinding);
        std::unique_ptr<KcBaseVideoWidget> tile = shownTile(160, 90);
        tile->setIKcUser(&user);
        KcOpenGLWidget* renderer = tile->renderer();
        QVERIFY(renderer->isPlaceholderShown());
        for (const QString& step : steps) {
            if (step == QLatin1String("frame"))
                user.sendFrame(flatFrame(160, 90, kGreen));
            else if (step == QLatin1String("notNormal"))
                user.sendFrame(KcFrameRef(nullptr, 0, 0, false, false));
            else
                user.sendStatus(UserStatus(step.mid(6).toInt()));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
        QCOMPARE(renderer->isPlaceholderShown(), placeholder);
        QCOMPARE(!renderer->currentFrame().isNull(), hasPicture);
    }

    // Pictures already queued from the previous participant never reach the tile, and their
    // buffers go back to the sender at once.
    void rebindingDropsQueuedPictures()
    {
        FakeVideoUser first;
        FakeVideoUser second;
        std::unique_ptr<KcBaseVideoWidget> tile = shownTile(160, 90);
        QVERIFY(QTest::qWaitForWindowExposed(tile.get()));
        KcOpenGLWidget* renderer = tile->renderer();
        tile->setIKcUser(&first);

        // The queued signal holds the only other reference to the picture.
        std::weak_ptr<const unsigned char> watch;
        {
            std::shared_ptr<unsigned char> pixels = allocate(160, 90);
            fillFlat(pixels.get(), 160, 90, kMagenta);
            watch = pixels;
            first.sendFrame(KcFrameRef(pixels, 160, 90, true, false));
        }
        QVERIFY(!watch.expired());

        tile->setIKcUser(&second);
        QVERIFY(watch.expired());
        QCOMPARE(tile->getIKcUser(), static_cast<IKcUser*>(&second));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(renderer->currentFrame().isNull());
        QVERIFY(renderer->isPlaceholderShown());

        first.sendFrame(flatFrame(160, 90, kMagenta));
        first.sendStatus(UserStatusOffline);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(renderer->currentFrame().isNull());

        second.sendFrame(flatFrame(160, 90, kGreen));
        QTRY_VERIFY(!renderer->currentFrame().isNull());
        QVERIFY(!renderer->isPlaceholderShown());
        QVERIFY(near(centrePixel(renderer->grabFramebuffer()), bt601(kGreen)));

        // Unbound: the placeholder, and nothing drawn under it.
        tile->setIKcUser(nullptr);
        QVERIFY(renderer->isPlaceholderShown());
        QVERIFY(renderer->currentFrame().isNull());
        QCOMPARE(centrePixel(renderer->grabFramebuffer()) & 0xffffff, 0u);
        second.sendFrame(flatFrame(160, 90, kGreen));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(renderer->currentFrame().isNull());
    }

    // While the system sleeps a picture is kept but the tile asks for no repaint. Update requests
    // are counted, not swaps: on a display shared with other tests' windows an expose may
    // repaint the tile at any time (and such a repaint may also take a pending request along).
    void sleepingKeepsWithoutRepaint()
    {
        FakeVideoUser user;
        std::unique_ptr<KcBaseVideoWidget> tile = shownTile(160, 90);
        QVERIFY(QTest::qWaitForWindowExposed(tile.get()));
        tile->setIKcUser(&user);
        KcOpenGLWidget* renderer = tile->renderer();
        UpdateRequestCounter requests;
        tile->installEventFilter(&requests);
        user.sendFrame(flatFrame(160, 90, kMagenta));
        QSignalSpy swapped(renderer, &QOpenGLWidget::frameSwapped);
        QVERIFY(swapped.wait());
        // Let repaints the window system asks for settle, and deliver requests still pending,
        // before counting; a loaded machine may send them late.
        do {
            swapped.clear();
        } while (swapped.wait(1000));
        QCoreApplication::sendPostedEvents(tile.get(), QEvent::UpdateRequest);

        QCoreApplication::instance()->setProperty("isSystemSleeping", true);
        const KcFrameRef asleep = flatFrame(160, 90, kGreen);
        requests.count = 0;
        user.sendFrame(asleep);
        QTest::qWait(200);
        QCoreApplication::instance()->setProperty("isSystemSleeping", false);
        QCOMPARE(renderer->currentFrame().data(), asleep.data());
        QCOMPARE(requests.count, 0);

        swapped.clear();
        user.sendFrame(flatFrame(160, 90, kGreen));
        QVERIFY(swapped.wait());
    }

    void streamChoiceAndNetworkPage()
    {
        FakeVideoUser user;
        std::unique_ptr<KcBaseVideoWidget> tile = shownTile(320, 180);
        tile->setIKcUser(&user);
        QCOMPARE(user.m_streamCalls, QList<bool> {true});
        tile->setVideoStreamType(true, true);
        QCOMPARE(user.m_streamCalls, QList<bool> {true});
        tile->setVideoStreamType(false, false);
        QCOMPARE(user.m_streamCalls, (QList<bool> {true, false}));

        QVERIFY(tile->renderer()->isVisible());
        QVERIFY(tile->networkErrorPage()->isHidden());
        tile->slotInternetStatusChanged(false);
        QVERIFY(tile->renderer()->isHidden());
        QVERIFY(tile->networkErrorPage()->isVisible());
        QCOMPARE(tile->networkErrorPage()->size().width(), 320);
        tile->setIKcUser(&user);
        QVERIFY(tile->renderer()->isVisible());
        QVERIFY(tile->networkErrorPage()->isHidden());
        QCOMPARE(user.m_streamCalls, (QList<bool> {true, false, false}));
    }

    // A participant deleted while shown is let go: the placeholder, and no call into it later.
    void participantGoneWhileBound()
    {
        auto* user = new FakeVideoUser();
        std::unique_ptr<KcBaseVideoWidget> tile = shownTile(160, 90);
        tile->setIKcUser(user);
        user->sendFrame(flatFrame(160, 90, kGreen));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(!tile->renderer()->isPlaceholderShown());
        delete user;
        QVERIFY(!tile->getIKcUser());
        QVERIFY(tile->renderer()->isPlaceholderShown());
        QVERIFY(tile->renderer()->currentFrame().isNull());
        tile->setVideoStreamType(false, false);
        FakeVideoUser next;
        tile->setIKcUser(&next);
        QCOMPARE(next.m_streamCalls, QList<bool> {false});
    }

private:
    KcTestRoots m_roots;
};

int main(int argc, char** argv)
{
    // Without a display the xcb platform cannot start: the cases then skip.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestVideoTile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_videotile.moc"
