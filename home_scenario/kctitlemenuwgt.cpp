/*
 * Builds a frameless menu whose buttons each carry their id in a property. The constructor makes
 * only the empty shell, and initWidget fills it once. The names and the update flag are read from
 * application properties at that time, so later changes do not show. Clicks from all buttons meet
 * in slotPushBtnClicked, which reports the id by signal. The menu does not hide itself; it asks
 * its owner to when it loses the activation.
 */
#include "kctitlemenuwgt.h"

#include "kchomewindowconstants.h"
#include "kcwidgetscale.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KcHomeWindowConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

namespace {

// The ids that slotPushBtnClicked accepts. A new entry has to be added here too, or its click is
// reported with an empty id.
const char* const kMenuIds[] = {kMenuSetting, kMenuFeedback, kMenuDownApp, kMenuAbout, kMenuExit};

// A row holding widget with 1 px margins left and right.
QHBoxLayout* sideMarginRow(QWidget* widget)
{
    // The layout has no parent yet; the caller's addLayout() takes it over.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(1, 0, 1, 0);
    row->setSpacing(0);
    row->addWidget(widget);
    return row;
}

} // namespace

KcTitleMenuWgt::KcTitleMenuWgt(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
{
    setObjectName(QStringLiteral("KcTitleMenuWgt"));
    // The extra 2 pixels are a 1 px edge on each side, left free by sideMarginRow and by the
    // column's top and bottom margins. They are not scaled, so the edge stays 1 px thick.
    setFixedSize(px(kMenuWidth, m_scale) + 2, px(kMenuHeight, m_scale) + 2);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("backWidget"));
    m_backWidget->setFixedSize(size());
    m_backWidget->setStyleSheet(QLatin1String(kMenuBackStyle));
    auto* own = new QHBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(m_backWidget);
}

void KcTitleMenuWgt::initWidget()
{
    // A second run would try to install another layout and would create every entry again.
    if (m_built)
        return;
    m_built = true;
    auto* column = new QVBoxLayout(m_backWidget);
    column->setContentsMargins(0, 1, 0, 1);
    column->setSpacing(0);
    addHeader(column);
    // The last argument is the text label's width before scaling, chosen per entry. A text wider
    // than that is cut off, so it has to be checked when a translation changes.
    addEntry(column, kMenuFeedback, "ID_MENU_FEED_BACK.png", QObject::tr("ID_FEEDBACK"), 56);
    addSeparator(column, kShortSeparatorWidth, false);
    addEntry(column, kMenuDownApp, "ID_MENU_DOWN.png", QObject::tr("ID_DOWNLOAD_APP"), 70);
    addSeparator(column, kShortSeparatorWidth, false);
    addEntry(column, kMenuAbout, "ID_MENU_ABOUT.png", QObject::tr("ID_ABOUT"), 28);
    addSeparator(column, kLongSeparatorWidth, true);
    addEntry(column, kMenuExit, "ID_MENU_EXIT.png", QObject::tr("ID_THUMBNAIL_EXIT"), 28);
    column->addSpacing(px(kMenuBottomGap, m_scale));
}

void KcTitleMenuWgt::addHeader(QBoxLayout* column)
{
    auto* frame = new QWidget(m_backWidget);
    frame->setObjectName(QStringLiteral("frame"));
    // Makes Qt draw the style sheet's background on this plain widget.
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setFixedSize(px(kMenuWidth, m_scale), px(kHeaderHeight, m_scale));
    frame->setStyleSheet(QLatin1String(kHeaderStyle));

    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addSpacing(px(kHeaderGap, m_scale));

    auto* settingRow = new QHBoxLayout;
    settingRow->setContentsMargins(0, 0, px(kHeaderGap, m_scale), 0);
    settingRow->addStretch(1);
    auto* setting = new QPushButton(frame);
    setting->setObjectName(QLatin1String(kMenuSetting));
    // The slot identifies the button by this property, not by the object name.
    setting->setProperty(kIdProperty, QLatin1String(kMenuSetting));
    setting->setFixedSize(px(kSettingSide, m_scale), px(kSettingSide, m_scale));
    setting->setStyleSheet(QLatin1String(kSettingStyle));
    connect(setting, &QPushButton::clicked, this, &KcTitleMenuWgt::slotPushBtnClicked);
    settingRow->addWidget(setting);
    inner->addLayout(settingRow);
    inner->addSpacing(1);

    inner->addWidget(makeNameLabel(qApp->property(kPropSchoolName).toString(), frame));
    inner->addSpacing(px(kHeaderGap, m_scale));
    inner->addWidget(makeNameLabel(qApp->property(kPropClassRoomName).toString(), frame));
    // This stretch and the one after the underline share the free height equally, which centres
    // the line between the classroom name and the bottom gap.
    inner->addStretch(1);
    auto* underline = new QLabel(frame);
    underline->setFixedSize(px(kUnderlineWidth, m_scale), kUnderlineHeight);
    underline->setStyleSheet(QLatin1String(kUnderlineStyle));
    inner->addWidget(underline, 0, Qt::AlignHCenter);
    inner->addStretch(1);
    inner->addSpacing(px(kHeaderBottomGap, m_scale));

    column->addLayout(sideMarginRow(frame));
}

QWidget* KcTitleMenuWgt::makeNameLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(px(kNameHeight, m_scale));
    label->setStyleSheet(QString::fromLatin1(kNameStyle).arg(styleNumber(kNameFontSize * m_scale)));
    // The style sheet sets the font on polish; elide with the font the label will draw with.
    label->ensurePolished();
    // A name wider than the limit is cut and ends in an ellipsis; a shorter one stays unchanged.
    // The text is fixed here and is not elided again later.
    label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, px(kNameElideWidth, m_scale)));
    label->setToolTip(QString());
    return label;
}

// An entry is a button with its own layout for icon and text. The labels ignore mouse presses, so
// Qt passes these up and a click on the icon or the text still works the button.
void KcTitleMenuWgt::addEntry(QBoxLayout* column, const char* id, const char* icon, const QString& text,
                              int textWidth)
{
    auto* button = new QPushButton(m_backWidget);
    button->setObjectName(QLatin1String(id));
    button->setProperty(kIdProperty, QLatin1String(id));
    button->setFixedSize(px(kMenuWidth, m_scale), px(kEntryHeight, m_scale));
    button->setStyleSheet(QLatin1String(kEntryStyle));
    connect(button, &QPushButton::clicked, this, &KcTitleMenuWgt::slotPushBtnClicked);

    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, px(kEntryVMargin, m_scale), 0, px(kEntryVMargin, m_scale));
    row->setSpacing(0);
    row->addSpacing(px(kEntryIconGap, m_scale));
    auto* iconLabel = new QLabel(button);
    iconLabel->setFixedSize(px(kEntryIconSide, m_scale), px(kEntryIconSide, m_scale));
    iconLabel->setStyleSheet(QStringLiteral("border:none;border-image:url(%1%2);").arg(QLatin1String(kImageDir),
                                                                                      QLatin1String(icon)));
    row->addWidget(iconLabel);
    row->addSpacing(px(kEntryTextGap, m_scale));
    auto* textLabel = new QLabel(text, button);
    textLabel->setFixedSize(px(textWidth, m_scale), px(kEntryTextHeight, m_scale));
    textLabel->setStyleSheet(QString::fromLatin1(kEntryTextStyle).arg(styleNumber(kEntryFontSize * m_scale)));
    row->addWidget(textLabel);
    // Compares the characters, since equal ids need not share one address.
    if (qstrcmp(id, kMenuAbout) == 0) {
        auto* dot = new QLabel(button);
        dot->setObjectName(QStringLiteral("updateDot"));
        dot->setFixedSize(px(kUpdateDotSide, m_scale), px(kUpdateDotSide, m_scale));
        dot->setStyleSheet(QLatin1String(kUpdateDotStyle));
        // Decided once, while the menu is being built. A hidden dot takes no room in the row.
        dot->setVisible(qApp->property(kPropHaveUpdate).toBool());
        row->addWidget(dot, 0, Qt::AlignTop);
        // The row's top margin already lies at the entry's 12 px from the top.
    }
    // Takes up the remaining width and so keeps icon and text at the left.
    row->addStretch(1);
    column->addLayout(sideMarginRow(button));
}

// The line is 1 px high at every scale. A short line gets a scaled margin on its left and the
// stretch after it; a right-aligned one gets no margin and the stretch before it, which pushes it
// to the right edge.
void KcTitleMenuWgt::addSeparator(QBoxLayout* column, int width, bool rightAligned)
{
    auto* line = new QLabel(m_backWidget);
    line->setFixedSize(px(width, m_scale), 1);
    line->setStyleSheet(QLatin1String(kSeparatorStyle));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(rightAligned ? 0 : px(kShortSeparatorMargin, m_scale), 0, 0, 0);
    row->setSpacing(0);
    if (rightAligned)
        row->addStretch(1);
    row->addWidget(line);
    if (!rightAligned)
        row->addStretch(1);
    column->addLayout(row);
}

void KcTitleMenuWgt::slotPushBtnClicked()
{
    // sender() is set only while a signal is calling the slot. On a direct call it is null, so the
    // id is empty and no known id matches.
    const QString id = sender() ? sender()->property(kIdProperty).toString() : QString();
    for (const char* known : kMenuIds) {
        if (id == QLatin1String(known)) {
            emit sigMenuBtnClicked(id);
            return;
        }
    }
    // An unrecognised id is still reported, as an empty string, so receivers have to expect that
    // value.
    emit sigMenuBtnClicked(QString());
}

// Qt sends ActivationChange both when the window gains and when it loses the activation, and the
// comparison with activeWindow() tells them apart. If another application takes over,
// activeWindow() is null, which also counts as a loss. The event goes on to QWidget in every case.
bool KcTitleMenuWgt::event(QEvent* event)
{
    // A click anywhere outside takes the activation away: the menu then asks to be hidden.
    if (event->type() == QEvent::ActivationChange && QApplication::activeWindow() != this)
        emit sigMenuWidgetHide();
    return QWidget::event(event);
}
