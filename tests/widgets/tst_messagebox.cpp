// The message-box family: how the message flag stacks the box, the button bar, the keys, the
// nine-slice shadow and its window mask, the busy indicator's capsules and the busy overlay.
#include <cbusyindicator.h>
#include <kcbusyindicatorwidget.h>
#include <kcmessagewidget.h>
#include <kcnineslice.h>
#include <kcshadowwidget.h>

#include <QBitmap>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTranslator>
#include <QtTest>

namespace {

// Creates the folder if needed, so that a screenshot can be saved there on a first run; an
// existing folder is left as it is.
QString artifactsDir()
{
    const QString dir = QStringLiteral(KC_BIN_DIR "/../tests/artifacts");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// The main layout, top to bottom: title, content, label (bottom space), buttons, stretch, spacing N.
QString describe(KcMessageWidget& box)
{
    // The title bar and the button bar are identified as the parents of the close and OK buttons.
    // A widget that is neither of these nor the content area is listed by its object name, such as
    // "label".
    QWidget* title = box.getCloseBtn()->parentWidget();
    QStringList items;
    QLayout* layout = box.layout();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget()) {
            if (widget == title)
                items << QStringLiteral("title");
            else if (widget == box.getContentWidget())
                items << QStringLiteral("content");
            else if (widget == box.getOKBtn()->parentWidget())
                items << QStringLiteral("buttons");
            else
                items << widget->objectName();
        } else if (QSpacerItem* spacer = item->spacerItem()) {
            // A spacer that may expand vertically is a stretch; another one is fixed and reported
            // with its height, as in "spacing 20". An empty layout gives an empty string.
            if (spacer->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)
                items << QStringLiteral("stretch");
            else
                items << QStringLiteral("spacing %1").arg(spacer->sizeHint().height());
        }
    }
    return items.join(QLatin1Char(','));
}

// Goes straight to the given widget whatever has the focus, and sends the press without a release.
void pressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

} // namespace

// Each test builds its own widgets, and only the installed translator is shared. Most checks
// concern what a user would notice: the order of the parts, which signals a key causes, and which
// pixels are drawn or belong to the window.
class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QDir::addSearchPath(QStringLiteral("imageDir"), QStringLiteral(KC_SOURCE_DIR "/resources/Environment/images"));
        // The translations are optional: if the file cannot be loaded, no translator is installed
        // and the run goes on.
        if (m_translator.load(QStringLiteral(KC_BIN_DIR "/Environment/translations/VaronClass_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
    }

    void messageFlags_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("bottomSpace");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<bool>("buttonsShown");
        QTest::newRow("0") << 0 << true << "" << true;
        QTest::newRow("1") << 1 << true << "title,content,spacing 20,buttons" << true;
        // With flag 2 the bottom space decides what separates content and buttons: a label when it
        // is on, a stretch when it is off.
        QTest::newRow("2 with bottom space") << 2 << true << "title,content,label,buttons" << true;
        QTest::newRow("2 without bottom space") << 2 << false << "title,content,stretch,buttons" << true;
        QTest::newRow("3") << 3 << true << "title,content" << false;
    }

    void messageFlags()
    {
        QFETCH(int, flag);
        QFETCH(bool, bottomSpace);
        QFETCH(QString, stack);
        QFETCH(bool, buttonsShown);
        KcMessageWidget box(nullptr, 1.0, true, flag, bottomSpace);
        QCOMPARE(describe(box), stack);
        // Flag 0 lays out nothing, so there is no content area or button bar to examine on screen.
        if (flag == 0)
            return;
        // Created without a parent; setContentWidget() puts it inside the box, which then deletes
        // it together with its other children.
        auto* content = new QLabel(QStringLiteral("content"));
        box.setContentWidget(content);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.getOKBtn()->parentWidget()->isVisible(), buttonsShown);
        QVERIFY(content->isVisible());
        auto* scroll = box.getContentWidget()->findChild<QScrollArea*>();
        // Only flag 1 wraps the content in a scroll area, which goes with its limited height. With
        // the other flags the content sits directly in the content area.
        if (flag == 1) {
            // Scrolled content fills the content area.
            QCOMPARE(box.maximumHeight(), 400);
            QVERIFY(scroll);
            QCOMPARE(scroll->widget(), content);
            QCOMPARE(scroll->geometry(), box.getContentWidget()->rect());
        } else {
            QVERIFY(!scroll);
            QCOMPARE(content->parentWidget(), box.getContentWidget());
        }
    }

    // The bar is shown as long as at least one of its buttons is. Hiding OK alone keeps it, hiding
    // Cancel as well removes it, and showing Cancel again brings it back without reviving OK.
    void buttonBarFollowsButtons()
    {
        KcMessageWidget box(nullptr, 1.0, true, 2, true);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QWidget* bar = box.getOKBtn()->parentWidget();
        QCOMPARE(bar->objectName(), QStringLiteral("messageboxBottom"));
        box.setOKBtnVisible(false);
        QVERIFY(bar->isVisible());
        box.setCancelBtnVisible(false);
        QVERIFY(!bar->isVisible());
        box.setCancelBtnVisible(true);
        QVERIFY(bar->isVisible());
        QVERIFY(box.getCancelBtn()->isVisible());
        QVERIFY(!box.getOKBtn()->isVisible());
    }

    void returnKey_data()
    {
        QTest::addColumn<bool>("okVisible");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<int>("oks");
        QTest::newRow("OK shown") << true << true << 1;
        QTest::newRow("OK hidden") << false << true << 0;
        QTest::newRow("OK disabled") << true << false << 0;
    }

    // The signal sigReturnKeyPressed comes in each case, but the key counts as OK only if that
    // button is both visible and enabled. Accepting closes the box, so it stays visible exactly
    // when no OK was emitted.
    void returnKey()
    {
        QFETCH(bool, okVisible);
        QFETCH(bool, okEnabled);
        QFETCH(int, oks);
        KcMessageWidget box(nullptr, 1.0, true, 2, true);
        box.setOKBtnVisible(okVisible);
        box.getOKBtn()->setEnabled(okEnabled);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy ok(&box, &KcMessageWidget::sigOK);
        QSignalSpy cancel(&box, &KcMessageWidget::sigCancle);
        QSignalSpy returned(&box, &KcMessageWidget::sigReturnKeyPressed);
        QSignalSpy accepted(&box, &QDialog::accepted);
        pressKey(&box, Qt::Key_Enter);
        QCOMPARE(ok.count(), oks);
        QCOMPARE(accepted.count(), oks);
        QCOMPARE(returned.count(), 1);
        QCOMPARE(cancel.count(), 0);
        QCOMPARE(box.isVisible(), oks == 0);
    }

    // A plain QDialog treats Escape as a rejection and hides, so the box has to swallow the key
    // itself.
    void escapeKeepsBoxOpen()
    {
        KcMessageWidget box(nullptr, 1.0, true, 2, true);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy rejected(&box, &QDialog::rejected);
        pressKey(&box, Qt::Key_Escape);
        // Lets anything the key press has queued take effect before the box is checked.
        QCoreApplication::processEvents();
        QVERIFY(box.isVisible());
        QCOMPARE(rejected.count(), 0);
    }

    void shadow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(60, 40);
        QTest::newRow("large") << QSize(300, 180);
    }

    // Corner cells are copied as they are, edges stretch, and the fully transparent pixels are
    // not part of the window.
    void shadow()
    {
        QFETCH(QSize, size);
        // Brings the picture to a known pixel format, so that its pixel values can be compared
        // directly with those of the composed image.
        const QImage picture = QImage(QStringLiteral(":/facet/shadow.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The side of 29 divides into 10 + 9 + 10, so the right and bottom corner cells begin at
        // 19.
        QCOMPARE(picture.size(), QSize(29, 29));
        QVERIFY(picture.hasAlphaChannel());
        const QImage composed = KcNineSlice::compose(picture, size);
        QCOMPARE(composed.size(), size);
        const int W = size.width();
        const int H = size.height();
        // For a 60 by 40 target, the top right cell runs from x = 50 to 59 and must equal columns
        // 19 to 28 of the picture.
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                QCOMPARE(composed.pixel(x, y), picture.pixel(x, y));
                QCOMPARE(composed.pixel(W - 10 + x, y), picture.pixel(19 + x, y));
                QCOMPARE(composed.pixel(x, H - 10 + y), picture.pixel(x, 19 + y));
                QCOMPARE(composed.pixel(W - 10 + x, H - 10 + y), picture.pixel(19 + x, 19 + y));
            }
            // The middle of a stretched edge must show the picture's own middle, column or row 14.
            // In the next line y serves as the horizontal position, to walk across the left edge.
            QCOMPARE(composed.pixel(W / 2, y), picture.pixel(14, y));
            QCOMPARE(composed.pixel(y, H / 2), picture.pixel(y, 14));
        }
        // One clear corner and one opaque centre ensure that the mask check below meets pixels of
        // both kinds.
        QCOMPARE(qAlpha(composed.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(composed.pixel(W / 2, H / 2)), 255);

        // Although the pixmap passed is null, the mask has to match the built-in shadow picture
        // composed above.
        KcShadowWidget widget(nullptr, QPixmap());
        widget.resize(size);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QTRY_VERIFY(!widget.mask().isEmpty());
        const QRegion mask = widget.mask();
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // A pixel belongs to the window as soon as its alpha is above 0, so even the
                // faintest part of the shadow is included.
                if (mask.contains(QPoint(x, y)) != (qAlpha(composed.pixel(x, y)) > 0))
                    QFAIL(qPrintable(QStringLiteral("mask differs at %1,%2").arg(x).arg(y)));
            }
        }
    }

    void capsuleWidth_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("width");
        QTest::newRow("32") << 32 << 3;
        QTest::newRow("33") << 33 << 2;
    }

    // The upright, fully opaque capsule measured across its middle.
    void capsuleWidth()
    {
        QFETCH(int, side);
        QFETCH(int, width);
        CBusyIndicator indicator;
        indicator.setStyleSheet(QString());
        indicator.resize(side, side);
        indicator.setColor(Qt::black);
        // The indicator is never started here, so it would otherwise not be drawn.
        indicator.setDisplayedWhenStopped(true);
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // The empty flags leave out the window background and child widgets. Only the capsules
        // then land on the transparent image, and alpha alone tells where they are.
        indicator.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const int outer = (side - 1) / 2;
        // Picks a row halfway along the top capsule. For side 32, outer is 15 and the row is 16 -
        // 15 + 5 = 6; for side 33, outer is 16 and the row is 5.
        const int row = side / 2 - outer + 5; // the capsules are 10 pixels long
        const int centre = side / 2;
        int left = centre;
        // Walks outwards from the centre until a fully transparent pixel or the image border,
        // which keeps neighbouring capsules out of the measurement.
        while (left > 0 && qAlpha(image.pixel(left - 1, row)) > 0)
            --left;
        int right = centre;
        while (right < side - 1 && qAlpha(image.pixel(right + 1, row)) > 0)
            ++right;
        // Smoothed edge pixels count by their share of opacity: two half-covered edges around two
        // full pixels add up to a width of 3.
        double coverage = 0;
        for (int x = left; x <= right; ++x)
            coverage += qAlpha(image.pixel(x, row)) / 255.0;
        QCOMPARE(qRound(coverage), width);
    }

    void busyOverlay()
    {
        KcBusyIndicatorWidget overlay;
        auto* indicator = overlay.findChild<CBusyIndicator*>();
        QVERIFY(indicator);
        QLabel* text = overlay.findChild<QLabel*>();
        QCOMPARE(text->text(), QString::fromUtf8("\xe8\xaf\xb7\xe7\xa8\x8d\xe5\x90\x8e..."));
        // One call places, shows and animates the overlay, and closing must undo both the showing
        // and the animation.
        overlay.showBusyIndicatorWidget(40, 50, 300, 200);
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        QCOMPARE(overlay.geometry(), QRect(40, 50, 300, 200));
        QVERIFY(indicator->isAnimated());
        overlay.closeBusyIndicatorWidget();
        QVERIFY(!indicator->isAnimated());
        QVERIFY(!overlay.isVisible());
    }

    void screenshot()
    {
        KcMessageWidget box(nullptr, 1.0, true, 2, true);
        box.setTitleText(QStringLiteral("VaronClass"));
        box.setMessageInfo(QStringLiteral("imageDir:/homemainui/ID_NETWORK_ERROR.png"), QStringLiteral("Message text"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::qWait(200);
        const QImage shot = box.grab().toImage();
        QVERIFY(shot.save(QDir(artifactsDir()).filePath(QStringLiteral("message-box.png"))));
        // Counts pixels that are nearly opaque and darker than mid grey, so the translucent shadow
        // around the box is not mistaken for text.
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                dark += qAlpha(shot.pixel(x, y)) > 200 && qGray(shot.pixel(x, y)) < 128;
        }
        QVERIFY2(dark > 50, "the message box shows no text");
    }

private:
    // A member and not a local, because an installed translator has to stay alive while the tests
    // use it.
    QTranslator m_translator;
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
