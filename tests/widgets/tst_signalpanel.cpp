// The network-quality panel: average rates from the RTC statistics, what a hidden panel does,
// closing, and what it looks like.
#include <kcsignalwidget.h>

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

#include <algorithm>

namespace {

QString artifactsDir()
{
    // KC_BIN_DIR is fixed at compile time, so the pictures land beside the build whatever
    // directory the test is started from. mkpath() also creates missing parents and succeeds when
    // the directory is already there.
    const QString dir = QStringLiteral(KC_BIN_DIR "/../tests/artifacts");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// The upload and the download value labels, top to bottom.
QList<QLabel*> rateLabels(KcSignalWidget* panel)
{
    QList<QLabel*> labels;
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        // The labels are recognised by their text alone, so the panel must already show a rate
        // such as "0 kb/s" when this runs.
        if (label->text().endsWith(QLatin1String(" kb/s")))
            labels.append(label);
    }
    // findChildren() gives no order on screen. The positions are mapped to the panel because
    // labels with different parents have y values that can't be compared directly.
    std::sort(labels.begin(), labels.end(), [panel](QLabel* a, QLabel* b) {
        return a->mapTo(panel, QPoint()).y() < b->mapTo(panel, QPoint()).y();
    });
    return labels;
}

// The two bit rates of 9 are decoys: no case expects "9 kb/s", so a panel that displayed them
// instead of dividing bytes by duration would fail.
QJsonObject statistics(qint64 duration, qint64 tx, qint64 rx)
{
    return {{"duration", duration}, {"txBytes", tx}, {"rxBytes", rx}, {"txKBitRate", 9}, {"rxKBitRate", 9}};
}

} // namespace

// Every case builds its own parentless panel and feeds it through slotSignalInfo(), then reads the
// labels. The label pointers stay usable only as long as that panel lives.
class TestSignalPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registered before the first panel is built, so that "imageDir:" names resolve to the
        // images in the source tree.
        QDir::addSearchPath(QStringLiteral("imageDir"), QStringLiteral(KC_SOURCE_DIR "/resources/Environment/images"));
        // The program's texts when the build has compiled them; the ids otherwise.
        if (m_translator.load(QStringLiteral(KC_BIN_DIR "/Environment/translations/VaronClass_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
    }

    void rates_data()
    {
        QTest::addColumn<QJsonObject>("info");
        QTest::addColumn<QString>("up");
        QTest::addColumn<QString>("down");
        // The rate is bytes * 8 / 1000 / seconds: 2000 * 8 / 1000 / 4 = 4 and 3000 * 8 / 1000 / 4
        // = 6.
        QTest::newRow("4 s") << statistics(4, 2000, 3000) << "4 kb/s" << "6 kb/s";
        // A duration of 0 must not divide by zero. The expected 8 is 1000 * 8 / 1000 over one
        // second.
        QTest::newRow("start of the lesson") << statistics(0, 1000, 0) << "8 kb/s" << "0 kb/s";
        // 5000000000 * 8 / 1000 / 1000 = 40000. Cut to 32 bits the count would be 705032704 and
        // the rate about 5640, and the download, exactly 2^33, would become 0.
        QTest::newRow("past 2^32 bytes") << statistics(1000, Q_INT64_C(5000000000), Q_INT64_C(8589934592))
                                         << "40000 kb/s" << "68719 kb/s";
        QTest::newRow("members absent") << QJsonObject() << "0 kb/s" << "0 kb/s";
    }

    void rates()
    {
        QFETCH(QJsonObject, info);
        QFETCH(QString, up);
        QFETCH(QString, down);
        auto* panel = new KcSignalWidget(nullptr, 1.0, true);
        panel->setFixedSize(320, 180);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        const QList<QLabel*> labels = rateLabels(panel);
        QCOMPARE(labels.size(), 2);
        // This puts 792 kb/s in both labels, so an expected "0 kb/s" has to be written and can't
        // be left over from the start.
        panel->slotSignalInfo(statistics(1, 99000, 99000)); // something to overwrite
        // Calling by name proves that the slot is known to the meta-object with a QJsonObject
        // argument. Within one thread the call is direct, so the labels can be read straight after
        // it.
        QVERIFY(QMetaObject::invokeMethod(panel, "slotSignalInfo", Q_ARG(QJsonObject, info)));
        QCOMPARE(labels.at(0)->text(), up);
        QCOMPARE(labels.at(1)->text(), down);
        // The voice and video quality rows never show.
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            if (label->text() == QLatin1String("lianghao") || label->text() == QLatin1String("shipinxinhao"))
                QVERIFY(!label->isVisible());
        }
        delete panel;
    }

    // Statistics that arrive while the panel is hidden (closed with its button) change nothing.
    void hiddenPanelIgnoresStatistics()
    {
        QPointer<KcSignalWidget> panel = new KcSignalWidget(nullptr, 1.0, true);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        const QList<QLabel*> labels = rateLabels(panel);
        QPushButton* close = panel->findChild<QPushButton*>(QStringLiteral("closeBtn"));
        QVERIFY(close);
        close->click();
        // Runs a pending deleteLater() now. Without this the next check would pass even if the
        // button had scheduled the panel's deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(panel);
        QVERIFY(!panel->isVisible());
        panel->slotSignalInfo(statistics(4, 2000, 3000));
        QCOMPARE(labels.at(0)->text(), QStringLiteral("0 kb/s"));
        panel->show();
        // The same statistics as before, so only the panel's visibility can explain the different
        // result.
        panel->slotSignalInfo(statistics(4, 2000, 3000));
        QCOMPARE(labels.at(0)->text(), QStringLiteral("4 kb/s"));
        QCOMPARE(labels.at(1)->text(), QStringLiteral("6 kb/s"));
        delete panel;
    }

    void closingDeletes()
    {
        QPointer<KcSignalWidget> panel = new KcSignalWidget(nullptr, 1.0, true);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        panel->close();
        // Unlike the button, close() must destroy the panel. The deletion may wait for the event
        // loop, so the QPointer is polled until it turns null.
        QTRY_VERIFY(!panel);
    }

    void screenshot()
    {
        QPointer<KcSignalWidget> panel = new KcSignalWidget(nullptr, 1.0, true);
        panel->setFixedSize(336, 196);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        panel->slotSignalInfo(statistics(4, 2000, 3000));
        QTest::qWait(200);
        const QImage shot = panel->grab().toImage();
        QVERIFY(shot.save(QDir(artifactsDir()).filePath(QStringLiteral("signal-panel.png"))));
        // Not blank: the texts are there (dark pixels on the white panel).
        int dark = 0;
        // Counts pixels that are both nearly opaque and dark. The alpha test matters because a
        // fully transparent pixel has a grey value of 0 and would otherwise count as text.
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                dark += qAlpha(shot.pixel(x, y)) > 200 && qGray(shot.pixel(x, y)) < 128;
        }
        QVERIFY2(dark > 50, "the panel shows no text");
        delete panel;
    }

private:
    // A member, so that it outlives all the cases: a destroyed QTranslator is removed from the
    // application.
    QTranslator m_translator;
};

QTEST_MAIN(TestSignalPanel)
#include "tst_signalpanel.moc"
