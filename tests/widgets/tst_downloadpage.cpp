// The warning notice (its life from creation, its sizes at a scale) and the download page
// (a new top-level page each time, deleted on close, showing the built QR code).
#include "pageshot.h"

#include <kcmenudownappwgt.h>
#include <kcwarningwidget.h>

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

constexpr qint64 kNoticeLifeMs = 3000;
// How much later than due a notice may go on a loaded machine.
constexpr qint64 kLateMarginMs = 1000;

} // namespace

class TstDownloadPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QDir::addSearchPath(QStringLiteral("imageDir"), QStringLiteral(KC_BIN_DIR "/Environment/images"));
    }

    // Shown 1000 ms after its creation, the notice goes about 2000 ms after being shown.
    void notice_closesThreeSecondsAfterCreation()
    {
        QElapsedTimer sinceCreation;
        sinceCreation.start();
        QPointer<KcWarningWidget> notice = new KcWarningWidget(nullptr, 1.0);
        notice->getWarningLbl()->setText(QStringLiteral("ID_OTHEREXE_UPDATE"));
        QTest::qWait(1000);
        notice->show();
        const qint64 shownAt = sinceCreation.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(notice.isNull(), int(kNoticeLifeMs + kLateMarginMs));
        const qint64 gone = sinceCreation.elapsed();
        QVERIFY2(gone >= kNoticeLifeMs, qPrintable(QString::number(gone)));
        QVERIFY2(gone - shownAt <= kNoticeLifeMs - 1000 + kLateMarginMs / 2, qPrintable(QString::number(gone - shownAt)));
    }

    void sizes_followTheScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("notice");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("page");
        QTest::newRow("1.0") << 1.0 << QSize(200, 100) << QRect(5, 5, 190, 90) << QSize(484, 486);
        QTest::newRow("0.8") << 0.8 << QSize(160, 80) << QRect(4, 4, 152, 72) << QSize(387, 388);
    }

    void sizes_followTheScale()
    {
        QFETCH(double, scale);
        QFETCH(QSize, notice);
        QFETCH(QRect, frame);
        QFETCH(QSize, page);

        KcWarningWidget warning(nullptr, scale);
        QCOMPARE(warning.size(), notice);
        const QList<QFrame*> frames = warning.findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first()->geometry(), frame);
        QCOMPARE(warning.getIconLbl()->size(), QSize(int(28 * scale), int(28 * scale)));
        QCOMPARE(warning.windowFlags(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowCloseButtonHint);

        QWidget parent;
        KcMenuDownAppWgt download(&parent, scale);
        QCOMPARE(download.size(), page);
        QVERIFY(download.isWindow());
        QCOMPARE(download.parentWidget(), nullptr);
    }

    // Each opening builds a new page; its close button deletes it. The page shows the QR code
    // the build made: dark modules on white in the picture's place.
    void page_showsTheCodeAndIsDeletedOnClose()
    {
        for (int opening = 0; opening < 2; ++opening) {
            QPointer<KcMenuDownAppWgt> page = new KcMenuDownAppWgt(nullptr, 1.0);
            page->show();
            auto* picture = page->findChild<QLabel*>(QStringLiteral("imageBtn"));
            QVERIFY(picture);
            const QImage shot = PageShot::take(page, QStringLiteral("download-page.png"));
            QVERIFY(!shot.isNull());
            const QRect place = PageShot::placeIn(page, picture);
            QCOMPARE(place.size(), QSize(144, 144));
            const int dark = PageShot::pixelsLike(shot, place, Qt::black);
            const int light = PageShot::pixelsLike(shot, place, Qt::white);
            QVERIFY2(dark > 144 * 144 / 5 && light > 144 * 144 / 5, qPrintable(QStringLiteral("%1 dark, %2 light").arg(dark).arg(light)));
            // The title bar's caption and close button are drawn too.
            QVERIFY(PageShot::pixelsLike(shot, QRect(0, 0, shot.width(), 48), QColor("#333333")) > 0);

            auto* close = page->findChild<QPushButton*>(QStringLiteral("closeBtn"));
            QVERIFY(close);
            QTest::mouseClick(close, Qt::LeftButton);
            QTRY_VERIFY(page.isNull());
        }
    }
};

QTEST_MAIN(TstDownloadPage)
#include "tst_downloadpage.moc"
