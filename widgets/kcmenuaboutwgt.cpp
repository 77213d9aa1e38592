/*
 * Builds the about page from version.ini and runs its update check as a round trip through the
 * version checker. setIKcNetWorkManager wires the network monitor and the checker to this page's
 * slots, initWidget creates the controls, and showWidget places the update mark once the layout is
 * settled. A click hands the checker two paths; the answer comes back as a signal to
 * slotCheckError or slotCheckUpDate, which both restore the button text. Since such signals can
 * arrive before initWidget has run, those two slots test m_checkButton first.
 */
#include "kcmenuaboutwgt.h"

#include "kccentredrow.h"
#include "kcmenupageconstants.h"
#include "kcmenutitlebar.h"
#include "kcwarningwidget.h"
#include "kcwidgetscale.h"

#include <ikcnetworkmanager.h>
#include <kcupdaterprocess.h>

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

using namespace KcMenuPageConstants;
using KcWidgetScale::px;

namespace {

// Resolves the name against the executable's folder, so the result does not depend on the current
// working directory. It does not check that the file exists.
QString programFile(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

} // namespace

// The base gets nullptr instead of the given parent, so the page is not owned by the caller's
// widget. The controls do not exist until initWidget is called.
KcMenuAboutWgt::KcMenuAboutWgt(QWidget* parent, double scale)
    : KcCustomDialogShadowEffect(nullptr, true)
    , m_pageScale(scale)
{
    Q_UNUSED(parent)
    setWindowFlags(windowFlags() | Qt::Tool);
    // close() therefore also deletes the page; a pointer kept by the opener is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(px(kAboutWidth, scale), px(kAboutHeight, scale));
}

// Call it once per page: the connections are not unique, so a second call with the same manager
// would make each slot run twice per signal.
void KcMenuAboutWgt::setIKcNetWorkManager(IKcNetWorkManager* manager)
{
    m_networkManager = manager;
    if (!manager)
        return;
    // The interfaces expose their QObject through getObject(), and the signals are named as text.
    // A misspelt signature compiles and only gives a warning at run time.
    if (IKcNetWorkStateMonitor* monitor = manager->getNetWorkStateMonitor())
        connect(monitor->getObject(), SIGNAL(sglNetWorkState(bool)), this, SLOT(slotInternetStatusChanged(bool)));
    m_versionChecker = manager->getVersionChecker();
    if (!m_versionChecker)
        return;
    // Type names are compared as text here, so ErrorInfo has to be written the same way in the
    // signal and the slot.
    connect(m_versionChecker->getObject(), SIGNAL(signalError(ErrorInfo)), this, SLOT(slotCheckError(ErrorInfo)));
    connect(m_versionChecker->getObject(), SIGNAL(sigAllVersionCheckResult(QJsonObject)), this,
            SLOT(slotCheckUpDate(QJsonObject)));
}

void KcMenuAboutWgt::initWidget()
{
    const double s = m_pageScale;
    const auto fontSize = [s](int design) { return KcWidgetScale::styleNumber(design * s); };
    QSettings ini(programFile(QStringLiteral("version.ini")), QSettings::IniFormat);
    // Must come before the first value is read, or non-ASCII titles could be decoded wrongly.
    ini.setIniCodec("UTF-8");
    // Reads one key of the [versionInformation] section; a missing file or key gives an empty
    // string, and the label then stays blank.
    const auto iniText = [&ini](const char* key) {
        return ini.value(QStringLiteral("versionInformation/") + QLatin1String(key)).toString();
    };

    m_centerWidget = new QWidget(this);
    auto* titleBar = new KcMenuTitleBar(QObject::tr("ID_ABOUT"), kAboutContentWidth, s, m_centerWidget);
    connect(titleBar->closeButton(), &QPushButton::clicked, this, &KcMenuAboutWgt::slotCloseBtnClicked);

    auto* separator = new QLabel(m_centerWidget);
    separator->setFixedSize(px(kAboutContentWidth, s), px(1, s));
    separator->setStyleSheet(QString::fromLatin1(kSeparatorStyle));

    auto* logo = new QLabel(m_centerWidget);
    logo->setFixedSize(px(90, s), px(68, s));
    logo->setStyleSheet(QStringLiteral("border:none;"));
    // The label's size is already fixed above, so the picture is scaled to fill it exactly,
    // whatever its own proportions.
    logo->setPixmap(QPixmap(QString::fromLatin1(kAboutLogo)).scaled(logo->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    m_titleLabel = new QLabel(iniText("Title"), m_centerWidget);
    m_titleLabel->setFixedHeight(px(28, s));
    m_titleLabel->setStyleSheet(QString::fromLatin1(kAboutTitleStyle).arg(fontSize(18)));
    m_versionLabel = new QLabel(iniText("version"), m_centerWidget);
    m_versionLabel->setFixedHeight(px(22, s));
    m_versionLabel->setStyleSheet(QString::fromLatin1(kAboutVersionStyle).arg(fontSize(14)));

    m_checkButton = new QPushButton(QObject::tr("ID_CHECK_UPDATE"), m_centerWidget);
    m_checkButton->setObjectName(QStringLiteral("pushBtn"));
    m_checkButton->setFixedSize(px(88, s), px(32, s));
    m_checkButton->setCursor(Qt::PointingHandCursor);
    // In a dialog, an auto-default button can be pressed by Return from another control; both
    // calls rule that out.
    m_checkButton->setAutoDefault(false);
    m_checkButton->setDefault(false);
    m_checkButton->setStyleSheet(QString::fromLatin1(kCheckButtonStyle).arg(px(4, s)).arg(px(14, s)));
    connect(m_checkButton, &QPushButton::clicked, this, &KcMenuAboutWgt::slotCheckBtnClicked);

    // The start-up screen's rights and copyright lines.
    const QString rightsStyle = QString::fromLatin1(kAboutRightsStyle).arg(fontSize(12));
    // The two-argument form of arg fills both markers in one pass, so a percent sign with a digit
    // in the ini text is not taken for a marker.
    m_rightsLabel = new QLabel(QStringLiteral("%1 %2").arg(iniText("Period"), QObject::tr("ID_PREPARE_RIGHTS")), m_centerWidget);
    m_rightsLabel->setStyleSheet(rightsStyle);
    m_copyrightLabel = new QLabel(QStringLiteral("&copy;") + iniText("Copyright"), m_centerWidget);
    // Needed for the entity above: as plain text the label would show "&copy;" literally.
    m_copyrightLabel->setTextFormat(Qt::RichText);
    m_copyrightLabel->setStyleSheet(rightsStyle);

    auto* column = new QVBoxLayout(m_centerWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addWidget(separator);
    column->addSpacing(px(34, s));
    column->addLayout(kcCentredRow(logo));
    column->addSpacing(px(12, s));
    column->addLayout(kcCentredRow(m_titleLabel));
    column->addSpacing(px(8, s));
    column->addLayout(kcCentredRow(m_versionLabel));
    column->addStretch();
    column->addLayout(kcCentredRow(m_checkButton));
    column->addSpacing(px(16, s));
    column->addLayout(kcCentredRow(m_rightsLabel));
    column->addSpacing(px(5, s));
    column->addLayout(kcCentredRow(m_copyrightLabel));
    column->addSpacing(px(6, s));

    // Stays out of the column layout so that it can overlap the button's corner; showWidget gives
    // it its position.
    m_updateMark = new QLabel(m_centerWidget);
    m_updateMark->setObjectName(QStringLiteral("updateMark"));
    m_updateMark->setFixedSize(px(kUpdateMarkSide, s), px(kUpdateMarkSide, s));
    m_updateMark->setStyleSheet(QString::fromLatin1(kUpdateMarkStyle));
    m_updateMark->hide();
    setCenterWidget(m_centerWidget);
}

void KcMenuAboutWgt::showWidget()
{
    show();
    if (!m_updateMark)
        return;
    // Runs the pending layouts now, outer before inner, because the centre widget needs its final
    // size before its children are placed. Without this the button geometry read below could be
    // stale.
    layout()->activate();
    m_centerWidget->layout()->activate();
    const QRect button = m_checkButton->geometry();
    const int offset = px(kUpdateMarkOffset, m_pageScale);
    // Centres the mark on the button's top right corner. With an offset of 4 and an 88 wide button
    // at (200, 230), the 8 pixel mark goes to (284, 226), around the corner (288, 230).
    m_updateMark->move(button.x() + button.width() - offset, button.y() - offset);
    m_updateMark->raise();
    // An application property that was never set reads as false, so the mark stays hidden. It is
    // read only here, so a later change shows at the next showWidget.
    m_updateMark->setVisible(QCoreApplication::instance()->property(kAppHaveUpdateProperty).toBool());
}

void KcMenuAboutWgt::slotCloseBtnClicked()
{
    close();
}

void KcMenuAboutWgt::slotCheckBtnClicked()
{
    if (!m_online) {
        showToastWidget(QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR"));
        m_checkButton->setText(QObject::tr("ID_CHECK_UPDATE"));
        return;
    }
    // This text stays until one of the checker's two answers arrives.
    m_checkButton->setText(QObject::tr("ID_CHECKING"));
    if (m_versionChecker)
        m_versionChecker->checkVersion(QJsonObject{{"versionInfoFilePath", programFile(QStringLiteral("version.ini"))},
                                                   {"openAfterInstall", programFile(QStringLiteral("VaronClass.exe"))}});
}

// A network failure gets its own text and every other error code shares the general one; either
// way the button is ready for another try.
void KcMenuAboutWgt::slotCheckError(ErrorInfo info)
{
    if (!m_checkButton)
        return; // not built yet: this page asked nothing
    showToastWidget(info.errorCode == WirehubErrors::NetworkError ? QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR")
                                                                  : QObject::tr("ID_CHECK_UPDATE_ERROR"));
    m_checkButton->setText(QObject::tr("ID_CHECK_UPDATE"));
}

void KcMenuAboutWgt::slotCheckUpDate(QJsonObject result)
{
    if (!m_versionChecker || !m_checkButton)
        return;
    // Asked just before the start, so that no second updater is launched beside a running one. The
    // checker's result is passed on unchanged.
    if (KcUpdaterProcess::isRunning())
        showToastWidget(QObject::tr("ID_OTHEREXE_UPDATE"));
    else
        m_versionChecker->startUpdate(result);
    m_checkButton->setText(QObject::tr("ID_CHECK_UPDATE"));
}

// Only records the state; the next click on the check button reads it.
void KcMenuAboutWgt::slotInternetStatusChanged(bool bStatus)
{
    m_online = bStatus;
}

// Needs initWidget to have run, as the notice is placed relative to the check button.
void KcMenuAboutWgt::showToastWidget(const QString& text)
{
    auto* notice = new KcWarningWidget(this, m_pageScale);
    const int icon = px(kNoticeIconSize, m_pageScale);
    notice->getIconLbl()->setPixmap(QPixmap(QString::fromLatin1(kUpdateNoticeIcon)).scaled(icon, icon, Qt::IgnoreAspectRatio));
    notice->getWarningLbl()->setText(text);
    const QRect button = m_checkButton->geometry();
    // geometry() is relative to the button's parent, so the mapping starts there; starting from
    // the button would add its position twice.
    const QPoint corner = m_checkButton->parentWidget()->mapTo(this, QPoint(button.x() + button.width(), button.y()));
    // At scale 1 a corner at screen position (500, 400) puts the notice at (356, 304). The casts
    // drop fractions: at scale 1.1 the distances 158.4 and 105.6 become 158 and 105.
    notice->move(mapToGlobal(corner) - QPoint(int(kAboutNoticeDx * m_pageScale), int(kAboutNoticeDy * m_pageScale)));
    notice->show();
}
