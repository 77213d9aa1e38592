// The toast and the tool-tip bubble: their scale and sizes, where they appear, and how long they
// stay: never shorter than they should (timers never fire early), and longer only by a margin a
// loaded machine may add.
#include <kctoastwidget.h>
#include <kctooltiphelp.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

namespace {

constexpr qint64 kToastLifeMs = 2000;
// The hold (67 ticks of 20 ms) and the fade (33 ticks of 10 ms).
constexpr qint64 kTipHoldMs = 67 * 20;
constexpr qint64 kTipLifeMs = kTipHoldMs + 33 * 10;
// How much later than due a notice may go on a loaded machine; the tip counts timer ticks, so a
// sanitized process, slower at every tick, may add more.
#ifdef KC_SANITIZED_BUILD
constexpr qint64 kLateMarginMs = 3000;
#else
constexpr qint64 kLateMarginMs = 1000;
#endif
// Waits end soon after a notice has overstayed, so that the bound below reports it.
constexpr int kWaitMs = int(kToastLifeMs + 2 * kLateMarginMs);

// Empty when a notice that lasted ms was due to go after expected ms, else what went wrong.
QByteArray lifeError(qint64 ms, qint64 expected)
{
    if (ms >= expected && ms <= expected + kLateMarginMs)
        return {};
    return QStringLiteral("lasted %1 ms, due after %2 ms (at most %3 late)").arg(ms).arg(expected).arg(kLateMarginMs).toUtf8();
}

#define VERIFY_LIFE(ms, expected)                                                                                      \
    QVERIFY2(lifeError((ms), (expected)).isEmpty(), lifeError((ms), (expected)).constData())

int fadeAlpha(const QString& style)
{
    static const QRegularExpression fade(QStringLiteral("rgba\\(67, 68, 71, (\\d+)\\);$"));
    const QRegularExpressionMatch match = fade.match(style);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class TestNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::instance()->setProperty("scalefactor", 1.0);
        m_parent.resize(400, 300);
        m_parent.move(100, 100);
        m_parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_parent));
    }

    // Runs first: no toast has been shown in this process yet.
    void toastBeforeFirstShowHasMinimumSize()
    {
        QCOMPARE(KcToastWidget::currentScale(), 0.0);
        KcToastWidget toast(nullptr);
        QCOMPARE(toast.height(), 1);
        QLabel* label = toast.findChild<QLabel*>(QStringLiteral("myMid"));
        QVERIFY(label);
        QVERIFY(label->styleSheet().contains(QLatin1String("padding-right:1px;padding-left:1px;")));
        QVERIFY(label->styleSheet().contains(QLatin1String("border-radius:1px;font-size:1px;")));
        QVERIFY(toast.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(toast.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void toastScale_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("style");
        QTest::newRow("1024") << 1024 << 0.8 << "padding-right:20px;padding-left:20px;%1border-radius:11.2px;font-size:12px;";
        QTest::newRow("1025") << 1025 << 1.0 << "padding-right:25px;padding-left:25px;%1border-radius:14px;font-size:15px;";
        QTest::newRow("1280") << 1280 << 1.0 << "padding-right:25px;padding-left:25px;%1border-radius:14px;font-size:15px;";
        QTest::newRow("3839") << 3839 << 1.0 << "padding-right:25px;padding-left:25px;%1border-radius:14px;font-size:15px;";
        QTest::newRow("3840") << 3840 << 2.0 << "padding-right:50px;padding-left:50px;%1border-radius:28px;font-size:30px;";
    }

    void toastScale()
    {
        QFETCH(int, screenWidth);
        QFETCH(double, scale);
        QFETCH(QString, style);
        QCOMPARE(KcToastWidget::scaleForScreenWidth(screenWidth), scale);
        const QString expected =
            QStringLiteral("QLabel#myMid{text-align:center;")
            + style.arg(QStringLiteral("background-color:rgba(150,150,150,204);color:rgba(255,255,255,204);"
                                       "border:1px solit #d9d9d9;"))
            + QLatin1Char('}');
        QCOMPARE(KcToastWidget::labelStyleSheet(scale), expected);
    }

    // Shown where asked at the scale of the primary screen, gone (deleted) two seconds later.
    void toastShowsThenClosesItself()
    {
        const int available = QGuiApplication::primaryScreen()->availableGeometry().width();
        const double scale = KcToastWidget::scaleForScreenWidth(available);
        QPointer<KcToastWidget> toast = new KcToastWidget(nullptr);
        QElapsedTimer life;
        qint64 gone = -1;
        connect(toast.data(), &QObject::destroyed, this, [&] { gone = life.elapsed(); });
        life.start();
        toast->showDialog(QStringLiteral("ID_SOME_NOTICE"), 10.7, 20.2);
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->pos(), QPoint(10, 20));
        QCOMPARE(KcToastWidget::currentScale(), scale);
        QCOMPARE(toast->height(), int(28 * scale));
        QLabel* label = toast->findChild<QLabel*>(QStringLiteral("myMid"));
        QCOMPARE(label->text(), QStringLiteral("ID_SOME_NOTICE"));
        QCOMPARE(label->styleSheet(), KcToastWidget::labelStyleSheet(scale));
        QVERIFY(toast->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        QTRY_VERIFY_WITH_TIMEOUT(gone >= 0, kWaitMs);
        VERIFY_LIFE(gone, kToastLifeMs);
    }

    // Two toasts in quick succession: each lives its own two seconds.
    void toastsAreIndependent()
    {
        QPointer<KcToastWidget> first = new KcToastWidget(nullptr);
        QPointer<KcToastWidget> second = new KcToastWidget(nullptr);
        QElapsedTimer clock;
        clock.start();
        qint64 firstGone = -1;
        qint64 secondGone = -1;
        connect(first.data(), &QObject::destroyed, this, [&] { firstGone = clock.elapsed(); });
        connect(second.data(), &QObject::destroyed, this, [&] { secondGone = clock.elapsed(); });
        first->showDialog(QStringLiteral("one"), 0, 0);
        QTest::qWait(400);
        const qint64 secondShown = clock.elapsed();
        second->showDialog(QStringLiteral("two"), 0, 40);
        QTRY_VERIFY_WITH_TIMEOUT(firstGone >= 0 && secondGone >= 0, kWaitMs);
        VERIFY_LIFE(firstGone, kToastLifeMs);
        VERIFY_LIFE(secondGone - secondShown, kToastLifeMs);
    }

    void toastInstanceIsRenewed()
    {
        QPointer<KcToastWidget> instance = KcToastWidget::instance();
        QCOMPARE(KcToastWidget::instance(), instance.data());
        instance->showDialog(QStringLiteral("kept"), 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!instance, kWaitMs);
        QVERIFY(KcToastWidget::instance());
        delete KcToastWidget::instance();
    }

    void tipSize_data()
    {
        QTest::addColumn<int>("parentWidth");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fitToText");
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("plain") << 400 << "ID_SHORT" << false << false;
        QTest::newRow("fit to text") << 400 << "ID_A_SOMEWHAT_LONGER_NOTICE" << true << false;
        QTest::newRow("wider than parent") << 150 << "ID_A_NOTICE_WIDER_THAN_ITS_PARENT" << false << true;
    }

    void tipSize()
    {
        QFETCH(int, parentWidth);
        QFETCH(QString, text);
        QFETCH(bool, fitToText);
        QFETCH(bool, wrapped);
        QWidget parent;
        parent.resize(parentWidth, 300);
        parent.show();
        auto* tip = new KcToolTipHelp();
        tip->setParent(&parent);
        tip->SetMesseage(text, nullptr, fitToText);
        QVERIFY(tip->isVisible());
        QSize expected(210, 36);
        if (fitToText)
            expected = QSize(10 + tip->fontMetrics().horizontalAdvance(text), 40);
        if (wrapped)
            expected = QSize(parentWidth - 60, 60);
        QCOMPARE(tip->size(), expected);
        QCOMPARE(tip->isWordWrapped(), wrapped);
        QLabel* label = tip->findChild<QLabel*>();
        QCOMPARE(label->text(), text);
        QCOMPARE(label->size(), expected);
        QCOMPARE(tip->pos(), QPoint((parentWidth - expected.width()) / 2, (300 - expected.height()) / 2));
    }

    // Centred: follows the parent's size while held, fades with a falling alpha, then hides.
    void tipHoldsFadesAndHides()
    {
        auto* tip = new KcToolTipHelp();
        tip->setParent(&m_parent);
        QElapsedTimer life;
        life.start();
        tip->SetMesseage(QStringLiteral("ID_TIP"), nullptr, false);
        QCOMPARE(tip->pos(), QPoint(95, 132));
        m_parent.resize(600, 300);
        QTRY_COMPARE(tip->pos(), QPoint(195, 132));
        QVERIFY(tip->labelStyleSheet().endsWith(QLatin1String("rgba(67, 68, 71, 0.55);")));
        QTRY_VERIFY_WITH_TIMEOUT(fadeAlpha(tip->labelStyleSheet()) > 0, kWaitMs);
        VERIFY_LIFE(life.elapsed(), kTipHoldMs);
        const int alpha = fadeAlpha(tip->labelStyleSheet());
        QVERIFY2(alpha >= 2 && alpha <= 126 && alpha % 4 == 2, qPrintable(QString::number(alpha)));
        QTRY_VERIFY_WITH_TIMEOUT(tip->isHidden(), kWaitMs);
        VERIFY_LIFE(life.elapsed(), kTipLifeMs);
        m_parent.resize(400, 300);
        delete tip;
    }

    // Placed at a point: stays there whatever the parent does.
    void tipAtPointStaysPut()
    {
        auto* tip = new KcToolTipHelp();
        tip->setParent(&m_parent);
        const QPoint global = m_parent.mapToGlobal(QPoint(30, 40));
        tip->SetMesseage(QStringLiteral("ID_TIP"), &global, false);
        QCOMPARE(tip->pos(), QPoint(30, 40));
        m_parent.resize(500, 300);
        QTest::qWait(100);
        QCOMPARE(tip->pos(), QPoint(30, 40));
        QTRY_VERIFY_WITH_TIMEOUT(tip->isHidden(), kWaitMs);
        QCOMPARE(tip->pos(), QPoint(30, 40));
        m_parent.resize(400, 300);
        delete tip;
    }

    // A new message restarts the hold, also while fading; stopToast hides at once; an empty text
    // changes nothing.
    void tipRestartStopAndEmpty()
    {
        KcToolTipHelp* tip = KcToolTipHelp::Instance();
        QCOMPARE(KcToolTipHelp::Instance(), tip);
        tip->setParent(&m_parent);
        tip->SetMesseage(QString(), nullptr, false);
        QVERIFY(tip->isHidden());

        tip->SetMesseage(QStringLiteral("ID_FIRST"), nullptr, false);
        QTRY_VERIFY_WITH_TIMEOUT(fadeAlpha(tip->labelStyleSheet()) > 0, kWaitMs);
        QElapsedTimer again;
        again.start();
        tip->SetMesseage(QStringLiteral("ID_SECOND"), nullptr, false);
        QTRY_VERIFY(tip->labelStyleSheet().endsWith(QLatin1String("0.55);")));
        QVERIFY(tip->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(tip->isHidden(), kWaitMs);
        VERIFY_LIFE(again.elapsed(), kTipLifeMs);

        tip->SetMesseage(QStringLiteral("ID_THIRD"), nullptr, false);
        QVERIFY(tip->isVisible());
        tip->stopToast();
        QVERIFY(tip->isHidden());
        // The bubble goes with its parent; the next call makes a new one.
        tip->setParent(nullptr);
        delete tip;
        QVERIFY(KcToolTipHelp::Instance() != nullptr);
    }

private:
    QWidget m_parent;
};

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
