/*
 * Opens the share dialog and its enlarged view as real windows and checks their QR codes by
 * handing the pixels to the external zbarimg program, so a code has to be readable and not just
 * the right size. initTestCase sets the image search path and the QRCodeUrl application property
 * before a dialog is built, and the text expected from a code is that property followed by the
 * share id. Child widgets are found by object name. QPointer guards show when closing has deleted
 * a window.
 */
#include "kcliveshare.h"
#include "kcliveshareenlarge.h"
#include "kcqrpixmap.h"
#include "pageshot.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr char ShareUrl[] = "http://127.0.0.1:8080/share?sc_id=";

// What zbarimg reads from the picture, given the quiet zone a reader needs around the code.
QString decode(const QPixmap& code)
{
    // 40 white pixels on each side are 8 modules at 5 pixels a module, twice the 4 modules the QR
    // standard asks for.
    QImage padded(code.width() + 80, code.height() + 80, QImage::Format_RGB32);
    padded.fill(Qt::white);
    QPainter(&padded).drawPixmap(40, 40, code);
    // Declared before the process, so it is destroyed after it and the picture stays on disk as
    // long as zbarimg may read it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!padded.save(file))
        return QString();
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    // A zbarimg that cannot be started also ends here, since waitForFinished then returns false.
    // The empty result fails the caller's comparison.
    if (!zbar.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

QLabel* qrLabel(QWidget* window)
{
    return window->findChild<QLabel*>(QStringLiteral("imageBtn"));
}

QString captionText(QWidget* dialog)
{
    // Two labels share this object name and the caption is the second. With another count the
    // result is empty, so a changed layout fails the comparison instead of reading the wrong
    // label.
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>(QStringLiteral("sharelbl"));
    return labels.size() == 2 ? labels.at(1)->text() : QString();
}

} // namespace

// The class-share QR code, its dialog and the enlarged view on the X display.
class TstLiveShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pixmapSize_data();
    void pixmapSize();
    void dialogLoadsThenShowsReadableCode();
    void clickEnlargesAndClosingEndsBoth_data();
    void clickEnlargesAndClosingEndsBoth();
};

void TstLiveShare::initTestCase()
{
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
    qApp->setProperty("QRCodeUrl", QLatin1String(ShareUrl));
}

void TstLiveShare::pixmapSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("side");
    // 25 modules of 5 pixels make 125. Three bytes would fit version 1 with its 21 modules (105
    // pixels), so this row also pins version 2 as the size a short text gets.
    QTest::newRow("version 2") << "abc" << 125;
    // 50 bytes fit version 3 at level L (53 bytes; level M would take version 4): 29 modules.
    QTest::newRow("version 3") << QString(50, QLatin1Char('a')) << 145;
    // Version 40 at level L holds 2953 bytes. One more fits no QR code, and side 0 stands for the
    // null pixmap expected then.
    QTest::newRow("too long") << QString(2954, QLatin1Char('a')) << 0;
}

void TstLiveShare::pixmapSize()
{
    QFETCH(QString, text);
    QFETCH(int, side);
    const QPixmap code = makeQrPixmap(text);
    QCOMPARE(code.isNull(), side == 0);
    if (side) {
        QCOMPARE(code.size(), QSize(side, side));
        // Square modules of 5 pixels, no quiet zone: the top-left finder starts at the corner.
        const QImage image = code.toImage();
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
        // Module (0, 0) covers pixels 0 to 4 both ways, so this is its last pixel, and (5, 5) is
        // the first of module (1, 1) in the finder's white ring.
        QCOMPARE(image.pixelColor(4, 4), QColor(Qt::black));
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(decode(code), text);
    }
}

void TstLiveShare::dialogLoadsThenShowsReadableCode()
{
    auto* dialog = new KcLiveShare(nullptr, 1.0);
    QPointer<KcLiveShare> guard(dialog);
    dialog->setShareId(QStringLiteral("5001"));
    dialog->show();
    // The loading look, read before the event loop runs: its timer may end while the window is
    // being exposed on a loaded machine.
    QLabel* label = qrLabel(dialog);
    QVERIFY(label);
    auto* hint = dialog->findChild<QLabel*>(QStringLiteral("cliclQR"));
    QVERIFY(label->movie() && label->movie()->state() == QMovie::Running);
    QCOMPARE(captionText(dialog), QObject::tr("ID_CREATE_QR"));
    QVERIFY(!hint->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    // A QLabel holds either a movie or a pixmap, so a pixmap here means the loading animation has
    // been replaced.
    QTRY_VERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(captionText(dialog), QObject::tr("ID_QR_SCAN"));
    QVERIFY(hint->isVisible());
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(136, 136));
    QCOMPARE(decode(dialog->qrPixmap()), QLatin1String(ShareUrl) + "5001");
    QVERIFY(!PageShot::take(dialog, QStringLiteral("home-qr-dialog.png")).isNull());
    dialog->close();
    QTRY_VERIFY(!guard);
}

void TstLiveShare::clickEnlargesAndClosingEndsBoth_data()
{
    QTest::addColumn<bool>("kickOff");
    QTest::newRow("close button") << false;
    QTest::newRow("kick-off") << true;
}

void TstLiveShare::clickEnlargesAndClosingEndsBoth()
{
    QFETCH(bool, kickOff);
    QPointer<KcLiveShare> dialog = new KcLiveShare(nullptr, 1.0);
    dialog->setShareId(QStringLiteral("5001"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QWidget* frame = dialog->findChild<QWidget*>(QStringLiteral("qrFrame"));
    QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, frame->rect().center());
    // mouseClick delivers its events before it returns, so the view has to exist as a child of the
    // dialog at once. The test does not wait for the loading look to end before it clicks.
    QPointer<KcLiveShareEnlarge> enlarged = dialog->findChild<KcLiveShareEnlarge*>();
    QVERIFY(enlarged);
    QVERIFY(enlarged->isVisible());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(enlarged->size(), QGuiApplication::primaryScreen()->geometry().size());
    QCOMPARE(qrLabel(enlarged)->pixmap(Qt::ReturnByValue).size(), QSize(520, 520));
    QCOMPARE(decode(qrLabel(enlarged)->pixmap(Qt::ReturnByValue)), QLatin1String(ShareUrl) + "5001");

    // The hidden dialog no longer drags.
    const QPoint before = dialog->pos();
    // The events are sent straight to the dialog, as a hidden window gets none from the display.
    // The global position moves by 250 pixels each way, which would show in pos() if a drag were
    // still under way.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(dialog->mapToGlobal(QPoint(10, 10))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), QPointF(dialog->mapToGlobal(QPoint(60, 60)) + QPoint(200, 200)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &move);
    QCOMPARE(dialog->pos(), before);

    if (kickOff)
        dialog->slotOnUserKickOff();
    else
        enlarged->findChild<QPushButton*>(QStringLiteral("qrClose"))->click();
    // Closing by either way has to delete both windows. The retry runs the event loop, so a
    // deferred deletion counts too.
    QTRY_VERIFY(!enlarged);
    QTRY_VERIFY(!dialog);
}

QTEST_MAIN(TstLiveShare)
#include "tst_liveshare.moc"
