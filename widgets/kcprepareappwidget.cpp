/*
 * Runs the start-up dialog, which switches between a start page and a network failure page.
 * showWidget with DIALOG_PREPARE shows the start page and arms a one-shot timer; when it fires,
 * hideWidget reads m_online and either reports success and hides the dialog or turns to the
 * failure page. setInternetStatusChanged only records the state, so it has an effect at the next
 * check. From the failure page the user can repeat the check or quit the application.
 */
#include "kcprepareappwidget.h"

#include "kcwidgetscale.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// %1 is the corner radius and %2 the font size. The rules match by object name, so a button must
// be called pushBtn to get this look.
const char kButtonStyle[] =
        "QPushButton#pushBtn{background-color:#ffffff;border: 1px solid #2784FF;border-radius: %1px;"
        "font-family: Microsoft YaHei;font-size: %2px;color:#2784FF;text-align: center;}"
        "QPushButton#pushBtn:hover{background-color:#2F9BFF;color:#ffffff;}"
        "QPushButton#pushBtn:pressed{background-color:#2089E9;color:#ffffff;}";
const char kTextStyle[] = "border:none;font-family:Microsoft YaHei;font-size: %1px;color:#333333;";

QString versionIniText(const char* key)
{
    QSettings ini(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("version.ini")),
                  QSettings::IniFormat);
    // The codec must be set before the first value is read, since Qt 5 does not read ini files as
    // UTF-8 by default. A missing file or key yields an empty string.
    ini.setIniCodec("UTF-8");
    return ini.value(QLatin1String(key)).toString();
}

QLabel* centredLabel(QWidget* parent, const QString& style)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

} // namespace

KcPrepareAppWidget::KcPrepareAppWidget(QWidget* parent, double scale)
    : KcCustomDialogShadowEffect(nullptr, true)
    , m_pageScale(scale)
{
    // The base gets a null parent, so the given parent neither owns nor deletes this dialog.
    Q_UNUSED(parent)
    using KcWidgetScale::px;
    // The dialog is 16 design pixels wider and higher than its 800 x 600 pages, which leaves a
    // border around them.
    setFixedSize(px(816, scale), px(616, scale));

    m_content = new QWidget(this);
    // Both pages sit in the same row, so exactly one may be visible at a time; showPage keeps to
    // that after this initial state.
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_startPage = buildStartPage(m_content);
    m_failedPage = buildFailedPage(m_content);
    row->addWidget(m_startPage);
    row->addWidget(m_failedPage);
    m_failedPage->hide();
    setCenterWidget(m_content);
}

QWidget* KcPrepareAppWidget::buildStartPage(QWidget* parent)
{
    using KcWidgetScale::px;
    const double s = m_pageScale;
    auto* page = new QWidget(parent);
    page->setFixedSize(px(800, s), px(600, s));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* picture = new QWidget(page);
    picture->setFixedSize(px(800, s), px(460, s));
    picture->setAttribute(Qt::WA_StyledBackground);
    // A style without a selector also applies to child widgets, so the two logo labels inside must
    // each set their own border-image or they would repeat this picture. The imageDir: prefix is
    // resolved through Qt's search paths.
    picture->setStyleSheet(QStringLiteral("border:none;border-image:url(imageDir:/login/ID_PREPARE.png)"));
    auto* logoRow = new QHBoxLayout(picture);
    logoRow->setContentsMargins(px(10, s), px(10, s), 0, 0);
    logoRow->setSpacing(px(10, s));
    auto* logo = new QLabel(picture);
    logo->setFixedSize(px(34, s), px(26, s));
    logo->setStyleSheet(QStringLiteral("border:none;border-image:url(imageDir:/login/ID_PREPARE_LOG.png)"));
    auto* logoText = new QLabel(picture);
    logoText->setFixedSize(px(96, s), px(15, s));
    logoText->setStyleSheet(QStringLiteral("border:none;border-image:url(imageDir:/login/ID_PREPARE_LOG_TEXT.png)"));
    logoRow->addWidget(logo, 0, Qt::AlignTop);
    logoRow->addWidget(logoText, 0, Qt::AlignVCenter | Qt::AlignTop);
    logoRow->addStretch();
    logoRow->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* status = centredLabel(page, QString::fromLatin1(kTextStyle).arg(KcWidgetScale::styleNumber(24 * s)));
    status->setFixedSize(px(120, s), px(33, s));
    status->setText(QObject::tr("ID_PREPARE_STATING"));

    const QString small = QString::fromLatin1(kTextStyle).arg(KcWidgetScale::styleNumber(12 * s));
    auto* rights = centredLabel(page, small);
    // The two-argument arg fills both places in one pass, so a percent sign with a digit in the
    // first text is not taken for a marker.
    rights->setText(QStringLiteral("%1%2").arg(QObject::tr("ID_PREPARE_RIGHTS"), versionIniText("versionInformation/Period")));
    auto* copyright = centredLabel(page, small);
    copyright->setText(QStringLiteral("&copy;") + versionIniText("versionInformation/Copyright"));

    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(px(31, s));
    column->addWidget(status, 0, Qt::AlignHCenter);
    column->addSpacing(px(24, s));
    column->addWidget(rights, 0, Qt::AlignHCenter);
    column->addSpacing(px(4, s));
    column->addWidget(copyright, 0, Qt::AlignHCenter);
    // The fixed parts add up to 460 + 31 + 33 + 24 + 4 = 552 design pixels; the two small text
    // lines share the remaining 48 with this stretch.
    column->addStretch();
    return page;
}

QWidget* KcPrepareAppWidget::buildFailedPage(QWidget* parent)
{
    using KcWidgetScale::px;
    const double s = m_pageScale;
    auto* page = new QWidget(parent);
    page->setFixedSize(px(800, s), px(600, s));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* upper = new QWidget(page);
    upper->setFixedSize(px(800, s), px(460, s));
    upper->setAttribute(Qt::WA_StyledBackground);
    upper->setStyleSheet(QStringLiteral("background:#FAFAFA;border-top-left-radius:%1px;border-top-right-radius:%1px;")
                                 .arg(KcWidgetScale::styleNumber(4 * s)));
    auto* upperColumn = new QVBoxLayout(upper);
    // The 140 above and the picture's 292 leave 28 of the 460 design pixels for the stretch below
    // it.
    upperColumn->setContentsMargins(0, px(140, s), 0, 0);
    auto* picture = new QLabel(upper);
    picture->setFixedSize(px(320, s), px(292, s));
    picture->setStyleSheet(QStringLiteral("border:none;border-image:url(imageDir:/homemainui/ID_NETWORK_ERROR.png)"));
    upperColumn->addWidget(picture, 0, Qt::AlignHCenter | Qt::AlignTop);
    upperColumn->addStretch();

    auto* separator = new QWidget(page);
    // At least one pixel, so the line does not vanish at small scales.
    separator->setFixedSize(px(800, s), qMax(1, px(1, s)));
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,0.1);"));

    m_failureMessage = centredLabel(page, QString::fromLatin1(kTextStyle).arg(KcWidgetScale::styleNumber(14 * s)));
    // A minimum instead of a fixed size lets the label grow when setFailureText brings a longer
    // message.
    m_failureMessage->setMinimumSize(px(168, s), px(32, s));
    m_failureMessage->setText(QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR"));

    const QString buttonStyle = QString::fromLatin1(kButtonStyle).arg(px(4, s)).arg(px(16, s));
    auto* iknow = new QPushButton(QObject::tr("ID_BUTTON_IKNOW"), page);
    iknow->setObjectName(QStringLiteral("pushBtn"));
    iknow->setFixedSize(px(100, s), px(36, s));
    iknow->setStyleSheet(buttonStyle);
    auto* retry = new QPushButton(QObject::tr("ID_BUTTON_UPDATE"), page);
    retry->setObjectName(QStringLiteral("pushBtn"));
    // The caption changes with the language; this property keeps the untranslated id on the
    // button.
    retry->setProperty("ID", QStringLiteral("ID_BUTTON_UPDATE"));
    retry->setFixedSize(px(100, s), px(36, s));
    retry->setStyleSheet(buttonStyle);
    iknow->setProperty("ID", QStringLiteral("ID_BUTTON_IKNOW"));
    auto* buttons = new QHBoxLayout;
    // Equal stretches on both sides centre the pair: 100 + 12 + 100 = 212 design pixels, with 294
    // left on each side of the 800.
    buttons->addStretch();
    buttons->addWidget(iknow);
    buttons->addSpacing(px(12, s));
    buttons->addWidget(retry);
    buttons->addStretch();

    column->addWidget(upper);
    column->addWidget(separator);
    column->addSpacing(px(28, s));
    column->addWidget(m_failureMessage, 0, Qt::AlignHCenter);
    column->addSpacing(px(20, s));
    column->addLayout(buttons);
    column->addSpacing(px(25, s));

    connect(iknow, &QPushButton::clicked, this, &KcPrepareAppWidget::slotIknowBtnCLicked);
    connect(retry, &QPushButton::clicked, this, &KcPrepareAppWidget::slotUpdateBtnClicked);
    return page;
}

void KcPrepareAppWidget::showPage(bool startPage)
{
    m_startPage->setVisible(startPage);
    m_failedPage->setVisible(!startPage);
}

void KcPrepareAppWidget::showWidget(DIALOGTYPE type)
{
    // Other types leave the current page as it is and just show the dialog.
    if (type == DIALOG_PREPARE) {
        showPage(true);
        // With this as the context object, the pending check is dropped if the dialog is destroyed
        // first.
        QTimer::singleShot(StartCheckDelayMs, this, &KcPrepareAppWidget::hideWidget);
    } else if (type == DIALOG_NETWORKERROR) {
        showPage(false);
    }
    show();
}

void KcPrepareAppWidget::setInternetStatusChanged(bool online)
{
    m_online = online;
}

// Despite its name this is the connection check, run by the timer and by the retry button.
// Offline, the dialog stays open on the failure page.
void KcPrepareAppWidget::hideWidget()
{
    if (m_online) {
        // Emitted before hide, so directly connected slots run while the dialog is still on
        // screen.
        emit sigStartSuccess();
        hide();
    } else {
        showPage(false);
    }
}

bool KcPrepareAppWidget::isStartPageVisible() const
{
    // isHidden reports which page is selected even while the dialog itself is not shown.
    return !m_startPage->isHidden();
}

bool KcPrepareAppWidget::isNetworkErrorPageVisible() const
{
    return !m_failedPage->isHidden();
}

void KcPrepareAppWidget::setFailureText(const QString& text)
{
    // The text stays until the next call; switching pages does not restore the default message.
    m_failureMessage->setText(text);
}

void KcPrepareAppWidget::slotUpdateBtnClicked()
{
    // Checks at once, without the delay of the first start; if still offline the failure page
    // simply remains.
    hideWidget();
}

void KcPrepareAppWidget::slotIknowBtnCLicked()
{
    // Ends the main event loop with code 0 once control returns to it; nothing happens if that
    // loop is not running.
    QCoreApplication::exit(0);
}
