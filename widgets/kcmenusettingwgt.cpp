/*
 * Builds a frameless, application-modal settings window with two tabs over a page stack, and
 * paints its own panel and soft shadow. The manager setters come first, because initWidget hands
 * the device and config managers straight to the audio page. The video page is built only when its
 * tab is first clicked. A tab click restyles both tabs, stops what the page being left was running
 * and then shows the other page. The scaled shadow width is shared by the outer layout margin and
 * the painting, so the child widgets stay clear of the shadow.
 */
#include "kcmenusettingwgt.h"

#include "kcsetaudiowgt.h"
#include "kcsettingpageconstants.h"
#include "kcsetvideowgt.h"
#include "kcwidgetscale.h"

#include <ikcnetworkmanager.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace KcSettingPageConstants;
using KcWidgetScale::px;

namespace {

// The layout has no parent yet: the caller must install it with setLayout or addLayout, which then
// takes ownership.
QVBoxLayout* column()
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

KcMenuSettingWgt::KcMenuSettingWgt(QWidget* parent, double scale)
    : QWidget(nullptr)
    , m_scale(scale)
    , m_shadowWidth(px(kShadowWidth, scale))
    , m_cornerRadius(px(kCornerRadius, scale))
{
    Q_UNUSED(parent)
    setFixedSize(px(kDialogWidth, scale), px(kDialogHeight, scale));
    // Closing also deletes the dialog, so it has to be created with new, and its pointer must not
    // be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // Lets the band outside the rounded panel show what is behind the window; otherwise the shadow
    // rings would be drawn on an opaque rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
}

void KcMenuSettingWgt::setIKcClassRoomManager(IKcClassRoomManager* manager)
{
    m_classroom = manager;
}

void KcMenuSettingWgt::setIKcConfigManager(IKcConfigManager* manager)
{
    m_config = manager;
}

void KcMenuSettingWgt::setIKcDeviceManger(IKcDeviceManger* manager)
{
    m_devices = manager;
}

// The monitor is reached through its QObject with the string-based connect, so the signal and slot
// names are matched at run time: a renamed signal still compiles but no longer connects. A null
// manager is stored and nothing is connected.
void KcMenuSettingWgt::setIKcNetWorkManager(IKcNetWorkManager* manager)
{
    m_networkManager = manager;
    if (!manager)
        return;
    if (IKcNetWorkStateMonitor* monitor = manager->getNetWorkStateMonitor())
        connect(monitor->getObject(), SIGNAL(sglNetWorkState(bool)), this, SLOT(slotInternetStatusChanged(bool)));
}

// Builds one tab as a button with an icon label above a caption label. Both labels are handed back
// through icon and text, which must not be null, because setTabLook restyles them on every switch.
QPushButton* KcMenuSettingWgt::makeTab(QWidget* parent, const char* id, const QString& caption, QLabel** icon,
                                      QLabel** text)
{
    const double s = m_scale;
    auto* tab = new QPushButton(parent);
    tab->setFixedSize(px(kTabWidth, s), px(kTabHeight, s));
    // Both tabs share one click slot, which tells them apart by this property.
    tab->setProperty(kTabIdProperty, QString::fromLatin1(id));
    connect(tab, &QPushButton::clicked, this, &KcMenuSettingWgt::slotSelectBtnClicked);

    *icon = new QLabel(tab);
    (*icon)->setFixedSize(px(kTabIconSide, s), px(kTabIconSide, s));
    *text = new QLabel(caption, tab);
    (*text)->setFixedHeight(px(kTabCaptionHeight, s));
    (*text)->setAlignment(Qt::AlignCenter);

    auto* iconRow = new QHBoxLayout;
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->setSpacing(0);
    iconRow->addStretch();
    iconRow->addWidget(*icon);
    iconRow->addStretch();
    QVBoxLayout* inside = column();
    tab->setLayout(inside);
    inside->addSpacing(px(kTabTopSpacing, s));
    inside->addLayout(iconRow);
    inside->addSpacing(px(kTabMiddleSpacing, s));
    inside->addWidget(*text, 0, Qt::AlignHCenter);
    inside->addSpacing(px(kTabBottomSpacing, s));
    return tab;
}

// The order matters near the end: setTabLook dereferences both tabs and their labels, and
// loadAudioAndVideoWgt adds to m_pages, so all of these have to exist first.
void KcMenuSettingWgt::initWidget()
{
    const double s = m_scale;
    m_container = new QWidget(this);
    QVBoxLayout* outer = column();
    setLayout(outer);
    // Keeps a strip as wide as the shadow free on all four sides; paintEvent draws the rings
    // there.
    outer->setContentsMargins(m_shadowWidth, m_shadowWidth, m_shadowWidth, m_shadowWidth);
    outer->addWidget(m_container);

    auto* titleBar = new QWidget(m_container);
    titleBar->setFixedSize(px(kTitleBarWidth, s), px(kTitleBarHeight, s));
    auto* title = new QLabel(tr("ID_THUMBNAIL_SETTING"), titleBar);
    title->setFixedHeight(px(kTitleHeight, s));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QString::fromLatin1(kTitleStyle).arg(KcWidgetScale::styleNumber(kTitleFontSize * s)));
    auto* closeButton = new QPushButton(titleBar);
    closeButton->setFixedSize(px(kCloseButtonWidth, s), px(kCloseButtonHeight, s));
    closeButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_NORMAL.png)}"
        "QPushButton:hover{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_HOVER.png)}"
        "QPushButton:pressed{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_PRESS.png)}"));
    connect(closeButton, &QPushButton::clicked, this, &KcMenuSettingWgt::slotCloseBtnClicked);
    m_audioTab = makeTab(titleBar, kAudioTabId, tr("ID_AUDIO"), &m_audioIcon, &m_audioText);
    m_videoTab = makeTab(titleBar, kVideoTabId, tr("ID_VIDEO"), &m_videoIcon, &m_videoText);

    QVBoxLayout* titleColumn = column();
    titleColumn->addWidget(title);
    titleColumn->addStretch();
    // The title bar is taller than its caption and tabs need, so a stretch above each tab pushes
    // it down against the content area.
    const auto atBottom = [](QWidget* tab) {
        QVBoxLayout* layout = column();
        layout->addStretch();
        layout->addWidget(tab);
        return layout;
    };
    QVBoxLayout* closeColumn = column();
    closeColumn->addWidget(closeButton);
    closeColumn->addStretch();
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(px(kTitleLeftMargin, s), 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addLayout(titleColumn);
    titleRow->addLayout(atBottom(m_audioTab));
    titleRow->addLayout(atBottom(m_videoTab));
    titleRow->addStretch();
    titleRow->addLayout(closeColumn);

    auto* content = new QWidget(m_container);
    content->setFixedSize(px(kContentWidth, s), px(kContentHeight, s));
    content->setStyleSheet(QString::fromLatin1(kContentStyle).arg(KcWidgetScale::styleNumber(kCornerRadius * s)));
    m_pages = new QStackedWidget(content);
    m_pages->setFixedSize(px(kContentWidth, s), px(kContentHeight, s));

    QVBoxLayout* rows = column();
    m_container->setLayout(rows);
    rows->addWidget(titleBar);
    rows->addWidget(content);

    setTabLook(true);
    loadAudioAndVideoWgt(content);
}

// Loads the audio page only; the video page waits for slotSelectBtnClicked. The page receives the
// managers before initWidget and loadAudioConfig run, so a manager set on the dialog later does
// not reach it.
void KcMenuSettingWgt::loadAudioAndVideoWgt(QWidget* contentArea)
{
    m_audioPage = new KcSetAudioWgt(contentArea, m_scale);
    m_audioPage->setFixedSize(px(kPageWidth, m_scale), px(kPageHeight, m_scale));
    m_audioPage->setIKcDeviceManger(m_devices);
    m_audioPage->setIKcConfigManager(m_config);
    m_audioPage->initWidget();
    m_audioPage->loadAudioConfig();
    m_pages->addWidget(m_audioPage);
    m_pages->setCurrentWidget(m_audioPage);
}

// Restyles both tabs from a single flag, so exactly one of them looks selected. It changes the
// look only; the caller switches the page.
void KcMenuSettingWgt::setTabLook(bool audioSelected)
{
    const QString captionSize = KcWidgetScale::styleNumber(kTabCaptionFontSize * m_scale);
    const auto look = [&](QPushButton* tab, QLabel* icon, QLabel* text, bool selected, const char* iconSelected,
                          const char* iconOther) {
        // An unselected tab passes an empty string for the first placeholder, so that only its
        // pressed picture is filled in.
        tab->setStyleSheet(QString::fromLatin1(kTabStyle)
                               .arg(selected ? QString::fromLatin1(kTabSelectedPicture) : QString(),
                                    QString::fromLatin1(kTabPressedPicture)));
        icon->setStyleSheet(QString::fromLatin1(selected ? iconSelected : iconOther));
        text->setStyleSheet(QString::fromLatin1(selected ? kTabCaptionSelectedStyle : kTabCaptionStyle).arg(captionSize));
    };
    look(m_audioTab, m_audioIcon, m_audioText, audioSelected, kAudioIconSelectedStyle, kAudioIconStyle);
    look(m_videoTab, m_videoIcon, m_videoText, !audioSelected, kVideoIconSelectedStyle, kVideoIconStyle);
}

void KcMenuSettingWgt::slotSelectBtnClicked()
{
    // sender() is null when the slot is called directly instead of through a signal, hence the
    // check before reading the property.
    const QString id = sender() ? sender()->property(kTabIdProperty).toString() : QString();
    if (id == QLatin1String(kAudioTabId)) {
        // A click on the tab already shown is ignored, so it neither reloads the configuration nor
        // disturbs a running test.
        if (m_pages->currentWidget() == m_audioPage)
            return;
        setTabLook(true);
        if (m_videoPage)
            m_videoPage->stopPreview();
        m_audioPage->loadAudioConfig();
        m_pages->setCurrentWidget(m_audioPage);
    } else if (id == QLatin1String(kVideoTabId)) {
        if (m_videoPage && m_pages->currentWidget() == m_videoPage)
            return;
        setTabLook(false);
        // The audio test must end here, because slotCloseBtnClicked stops only the page that is
        // current when the dialog closes.
        m_audioPage->stopAudioTest();
        // Built once and then kept: later visits only restart the preview. The managers are set
        // before initWidget, as for the audio page, and addWidget moves the page from the dialog
        // into the stack.
        if (!m_videoPage) {
            m_videoPage = new KcSetVideoWgt(this, m_scale);
            m_videoPage->setFixedSize(px(kPageWidth, m_scale), px(kPageHeight, m_scale));
            m_videoPage->setIKcClassRoomManager(m_classroom);
            m_videoPage->setIKcDeviceManger(m_devices);
            m_videoPage->setIKcConfigManager(m_config);
            m_videoPage->initWidget();
            m_pages->addWidget(m_videoPage);
        }
        m_videoPage->startPreview();
        m_pages->setCurrentWidget(m_videoPage);
    }
}

// Only the current page can have something running, since a tab switch stops the other one. The
// null checks cover a dialog whose initWidget has not run.
void KcMenuSettingWgt::slotCloseBtnClicked()
{
    if (m_pages && m_pages->currentWidget() == m_audioPage)
        m_audioPage->stopAudioTest();
    else if (m_videoPage && m_pages->currentWidget() == m_videoPage)
        m_videoPage->stopPreview();
    close();
}

void KcMenuSettingWgt::slotInternetStatusChanged(bool bStatus)
{
    // The page is null until the video tab has been opened once.
    if (m_videoPage)
        m_videoPage->setInternetStatus(bStatus);
}

void KcMenuSettingWgt::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.setFillRule(Qt::WindingFill);
    panel.addRoundedRect(m_shadowWidth, m_shadowWidth, width() - 2 * m_shadowWidth, height() - 2 * m_shadowWidth,
                         m_cornerRadius, m_cornerRadius);
    painter.fillPath(panel, QColor(245, 246, 247));
    // Rings go from the panel edge outwards, each fainter than the last. With a shadow width of 4
    // the insets are 4, 3, 2 and 1, while the alpha falls by kShadowAlphaStep each time. The ring
    // count grows with the scale but the alpha step does not, so qMax keeps the alpha from going
    // below zero.
    for (int i = 0; i < m_shadowWidth; ++i) {
        const int inset = m_shadowWidth - i;
        QPainterPath ring;
        ring.setFillRule(Qt::WindingFill);
        ring.addRoundedRect(inset, inset, width() - 2 * inset, height() - 2 * inset, m_cornerRadius, m_cornerRadius);
        painter.setPen(QColor(0, 0, 0, qMax(0, kShadowDarkestAlpha - kShadowAlphaStep * i)));
        painter.drawPath(ring);
    }
}

// Remembers where inside the window the press landed. mouseMoveEvent subtracts that offset from
// the global cursor position, which keeps the same point under the cursor: a press at (30, 12)
// followed by a cursor at (530, 212) puts the window at (500, 200).
void KcMenuSettingWgt::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    m_pressX = event->pos().x();
    m_pressY = event->pos().y();
    QWidget::mousePressEvent(event);
}

void KcMenuSettingWgt::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPos() - QPoint(m_pressX, m_pressY));
    QWidget::mouseMoveEvent(event);
}

void KcMenuSettingWgt::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
