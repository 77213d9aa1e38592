// The picture button, the tool button and the scene-tagged combo box: which picture each look
// shows, clicks that end outside, hover rules, retranslation, and the combo box's wheel and
// drop-down signals.
#include <kccombobox.h>
#include <kcpushbutton.h>
#include <kctoolbutton.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using facet::KcToolButton;

namespace {

// Solid, clearly different colours let one sampled pixel tell which picture file a widget has
// drawn.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);

// Marks every text of the generic context, so that a retranslated button is recognised.
class MarkingTranslator : public QTranslator
{
public:
    // A null string for a foreign context lets the lookup go on to other translators. For
    // "QObject", the source ID_WIDE comes back as tr:ID_WIDE.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QObject") != 0)
            return QString();
        return QStringLiteral("tr:") + QLatin1String(source);
    }
    // No translation file is loaded here, so the base class would report an empty translator;
    // installTranslator() looks at this answer.
    bool isEmpty() const override { return false; }
};

// Delivers the event at once, without a real pointer moving. It carries nothing but its type, so
// it suits only handlers that read no position or other data from it.
void sendPlain(QWidget* widget, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
}

// Renders the widget offscreen, shown or not, and samples the middle. Width and height come from
// the image itself, so the point stays central on a scaled display too; a 40 by 40 grab is read at
// (20, 20).
QColor centreColour(QWidget* widget)
{
    const QImage shot = widget->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

// Reads the picture set on the label instead of rendering the label. Without a picture the result
// is an invalid colour, which equals none of the four test colours.
QColor labelPictureColour(const QLabel* label)
{
    const QPixmap picture = label->pixmap(Qt::ReturnByValue);
    if (picture.isNull())
        return QColor();
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// The tests share one folder of single-coloured pictures, written once by initTestCase(), and
// otherwise build their own widgets. A look is checked by choosing a picture through picture(),
// driving the widget with events, and comparing the colour that appears.
class TestFacetButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, which could not find their
        // pictures anyway.
        QVERIFY(m_pictures.isValid());
        // "full" has every look; "bare" lacks the pressed and disabled pictures; "plain" has only
        // the normal one.
        write("full", kRed);
        write("full_hover", kGreen);
        write("full_pressed", kBlue);
        write("full_disabled", kGrey);
        write("bare", kRed);
        write("bare_hover", kGreen);
        write("plain", kRed);
        // The digits follow the order of the list given to setDataInfo(): normal, hover, disabled.
        // The grey "tool_new" is in no such list, so seeing grey proves that renewIcon() took
        // effect.
        write("tool0", kRed);
        write("tool1", kGreen);
        write("tool2", kBlue);
        write("tool_new", kGrey);
    }

    void pictureChoice_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QColor>("expected"); // invalid: nothing drawn
        QTest::newRow("normal") << "full" << "" << kRed;
        QTest::newRow("hover") << "full" << "enter" << kGreen;
        QTest::newRow("pressed") << "full" << "press" << kBlue;
        QTest::newRow("disabled") << "full" << "disable" << kGrey;
        // A missing pressed picture falls back to the hover one, while a missing disabled picture
        // falls back to the normal one. A missing hover picture has no fallback, so the next row
        // but one expects nothing drawn.
        QTest::newRow("pressed without _pressed") << "bare" << "press" << kGreen;
        QTest::newRow("disabled without _disabled") << "bare" << "disable" << kRed;
        QTest::newRow("hover without _hover") << "plain" << "enter" << QColor();
        // A completed click leaves the hover picture in place even though no Enter event was sent.
        QTest::newRow("released") << "full" << "click" << kGreen;
        QTest::newRow("left") << "full" << "enter,leave" << kRed;
    }

    void pictureChoice()
    {
        QFETCH(QString, base);
        QFETCH(QString, action);
        QFETCH(QColor, expected);
        KcPushButton button(nullptr, 1.0);
        button.resize(40, 40);
        // The button gets a base path without suffix or extension: for "full" pressed, the file on
        // disk is full_pressed.png. The tool button further down takes complete file names
        // instead.
        button.setPixName(picture(base));
        // Steps run in the order written, so "enter,leave" hovers and then leaves. Skipping empty
        // parts makes the empty action of the "normal" row run no step at all.
        for (const QString& step : action.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("enter"))
                sendPlain(&button, QEvent::Enter);
            else if (step == QLatin1String("leave"))
                sendPlain(&button, QEvent::Leave);
            else if (step == QLatin1String("press"))
                QTest::mousePress(&button, Qt::LeftButton);
            else if (step == QLatin1String("click"))
                QTest::mouseClick(&button, Qt::LeftButton);
            else if (step == QLatin1String("disable"))
                button.setEnabled(false);
        }
        const QColor shown = centreColour(&button);
        // With nothing drawn, the middle shows whatever background the style paints, so no exact
        // colour can be expected. The check only rules out the normal and hover colours.
        if (expected.isValid())
            QCOMPARE(shown, expected);
        else
            QVERIFY2(shown != kRed && shown != kGreen, qPrintable(shown.name()));
    }

    // The click counts however the press ends: leaving and releasing outside included.
    void releaseOutsideStillClicks()
    {
        // A standard push button released outside its area emits no click, so this rule belongs to
        // KcPushButton. The point (-30, -30) lies well outside the 40 by 40 button.
        KcPushButton button(nullptr, 1.0);
        button.resize(40, 40);
        button.setPixName(picture("full"));
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton);
        sendPlain(&button, QEvent::Leave);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(-30, -30));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toBool(), false);
        // A right press is no press: its release emits nothing.
        QTest::mouseClick(&button, Qt::RightButton);
        QCOMPARE(clicked.count(), 1);
    }

    // Once the pressed status is set, neither hovering, leaving nor a full click may change the
    // picture. Clearing it returns straight to the normal picture without a further event, not to
    // the hover picture a click would otherwise leave.
    void keepPressedSurvivesHover()
    {
        KcPushButton button(nullptr, 1.0);
        button.resize(40, 40);
        button.setPixName(picture("full"));
        button.setIsPressStatus(true);
        QCOMPARE(centreColour(&button), kBlue);
        sendPlain(&button, QEvent::Enter);
        QCOMPARE(centreColour(&button), kBlue);
        sendPlain(&button, QEvent::Leave);
        QCOMPARE(centreColour(&button), kBlue);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(centreColour(&button), kBlue);
        button.setIsPressStatus(false);
        QCOMPARE(centreColour(&button), kRed);
    }

    // Each push button inside gets the translation of its id, elided to its width.
    void languageChangeRetranslates()
    {
        KcPushButton button(nullptr, 1.0);
        auto* wide = new QPushButton(&button);
        wide->setProperty("ID", QStringLiteral("ID_WIDE"));
        wide->resize(400, 30);
        auto* holder = new QWidget(&button);
        // This button sits one level deeper, inside a plain widget, so the retranslation has to
        // search all descendants and not just direct children.
        auto* narrow = new QPushButton(holder);
        const QString longId = QStringLiteral("ID_A_RATHER_LONG_TEXT_THAT_CANNOT_FIT");
        narrow->setProperty("ID", longId);
        narrow->resize(60, 30);

        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        // Sending the event directly means the texts are already replaced when the translator is
        // removed on the next line.
        sendPlain(&button, QEvent::LanguageChange);
        QCoreApplication::removeTranslator(&translator);

        QCOMPARE(wide->text(), QStringLiteral("tr:ID_WIDE"));
        // The room for text is the button's width less 2 pixels: 60 - 2 = 58.
        const QString elided = narrow->fontMetrics().elidedText(QStringLiteral("tr:") + longId, Qt::ElideRight, 58);
        // Guards the test itself: if the whole text fitted, the comparison below would pass
        // without any eliding.
        QVERIFY(elided != QStringLiteral("tr:") + longId);
        QCOMPARE(narrow->text(), elided);
    }

    void toolButtonHover_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("runScreen");
        QTest::addColumn<QColor>("hoverIcon");
        QTest::addColumn<QString>("hoverColour");
        QTest::addColumn<int>("clicks");
        QTest::newRow("enabled") << true << false << kGreen << "#2798FC" << 1;
        QTest::newRow("disabled") << false << false << kBlue << "#cccccc" << 0;
        // While the application property isRunScreen is set, hovering leaves the normal icon and
        // text colour in place, but the button still accepts clicks.
        QTest::newRow("enabled, screen running") << true << true << kRed << "#666666" << 1;
    }

    void toolButtonHover()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, runScreen);
        QFETCH(QColor, hoverIcon);
        QFETCH(QString, hoverColour);
        QFETCH(int, clicks);
        KcToolButton button(1.0, nullptr);
        // The enabled state is set before the pictures arrive, so setDataInfo() must choose the
        // icon by a state it finds already stored.
        button.setButtonEnable(enabled);
        button.setDataInfo({picture("tool0.png"), picture("tool1.png"), picture("tool2.png")}, QStringLiteral("text"));
        const QList<QLabel*> labels = button.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 2);
        QLabel* icon = labels.at(0);
        QLabel* text = labels.at(1);
        QCOMPARE(text->text(), QStringLiteral("text"));
        // The files are 20 by 20, so a size of 24 by 24 shows that the icon is scaled up.
        QCOMPARE(icon->pixmap(Qt::ReturnByValue).size(), QSize(24, 24));
        QCOMPARE(labelPictureColour(icon), enabled ? kRed : kBlue);

        // This property belongs to the whole application. The results are therefore stored first
        // and compared only after it is reset, because a failing comparison returns at once and
        // would leave it set for later tests.
        qApp->setProperty("isRunScreen", runScreen);
        sendPlain(&button, QEvent::Enter);
        const QColor iconOnHover = labelPictureColour(icon);
        const QString styleOnHover = text->styleSheet();
        sendPlain(&button, QEvent::Leave);
        const QColor iconAfter = labelPictureColour(icon);
        qApp->setProperty("isRunScreen", false);

        QCOMPARE(iconOnHover, hoverIcon);
        QVERIFY2(styleOnHover.endsWith(QLatin1String("color:") + hoverColour), qPrintable(styleOnHover));
        QCOMPARE(iconAfter, enabled ? kRed : kBlue);

        QSignalSpy clicked(&button, &KcToolButton::signalButtonClicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), clicks);
    }

    // Before setDataInfo() a new icon is ignored and the label stays without a picture; afterwards
    // the same call replaces the normal icon immediately.
    void renewIconNeedsAnIconSet()
    {
        KcToolButton button(1.0, nullptr);
        QLabel* icon = button.findChildren<QLabel*>().at(0);
        button.renewIcon(picture("tool_new.png"));
        QVERIFY(icon->pixmap(Qt::ReturnByValue).isNull());
        button.setDataInfo({picture("tool0.png"), picture("tool1.png"), picture("tool2.png")}, QString());
        QCOMPARE(labelPictureColour(icon), kRed);
        button.renewIcon(picture("tool_new.png"));
        QCOMPARE(labelPictureColour(icon), kGrey);
    }

    void comboWheelKeepsItem()
    {
        KcComboBox box(nullptr);
        box.addItems({"a", "b", "c"});
        box.setCurrentIndex(1);
        box.resize(120, 30);
        // Starting on the middle item leaves room to move both ways. A box that moved one item per
        // event would go 1, 2, 1, 2 and fail the check, so the up and down turns cannot cancel
        // each other out.
        for (int delta : {-120, 120, -360}) {
            QWheelEvent wheel(QPointF(10, 10), box.mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&box, &wheel);
        }
        QCOMPARE(box.currentIndex(), 1);
    }

    // The arrow flips before the drop-down opens and before it closes.
    void comboDownArrowPrecedesPopup()
    {
        KcComboBox box(nullptr);
        box.setCurScene(QStringLiteral("ID_VIDEO_SCENARIO_STUDENT"));
        box.addItems({"a", "b"});
        box.resize(120, 30);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QList<QPair<bool, bool>> seen; // (isDown, popup visible at that moment)
        QStringList scenes;
        connect(&box, &KcComboBox::signalDownArrow, this, [&](bool isDown, const QString& scene) {
            // The visibility is read inside the handler, because only there can the order of
            // signal and popup be seen.
            seen.append({isDown, box.view()->window()->isVisible()});
            scenes.append(scene);
        });
        box.showPopup();
        QTRY_VERIFY(box.view()->window()->isVisible());
        box.hidePopup();
        QTRY_VERIFY(!box.view()->window()->isVisible());
        const QList<QPair<bool, bool>> expected{{true, false}, {false, true}};
        QCOMPARE(seen, expected);
        QCOMPARE(scenes, QStringList({"ID_VIDEO_SCENARIO_STUDENT", "ID_VIDEO_SCENARIO_STUDENT"}));

        QSignalSpy activated(&box, &KcComboBox::signalActivated);
        // Emitting the base class signal stands in for the user picking an item; signalActivated
        // must follow with the scene as its second argument.
        emit box.activated(1);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().at(1).toString(), QStringLiteral("ID_VIDEO_SCENARIO_STUDENT"));
    }

private:
    // PNG keeps colours without loss, so exact comparison works later. A failed save is recorded
    // as a test failure, but QVERIFY returns only from this helper and the caller carries on.
    void write(const QString& name, const QColor& colour)
    {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(colour);
        QVERIFY(image.save(m_pictures.filePath(name + QStringLiteral(".png"))));
    }

    QString picture(const QString& name) const { return m_pictures.filePath(name); }

    // Deletes the folder and its pictures when the test object is destroyed.
    QTemporaryDir m_pictures;
};

QTEST_MAIN(TestFacetButtons)
#include "tst_facet_buttons.moc"
