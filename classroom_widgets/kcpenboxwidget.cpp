/*
 * Builds the pen popup, a grid of colour buttons above a row of width buttons, and passes each
 * choice to the pen action's object. A click slot reads the value stored as a property on the
 * clicked button, updates the box's current choice and writes it through setPenProperty. Until
 * setAction has supplied an action, choices change the box alone. resetPenBox brings colour and
 * width back to their start values.
 */
#include "kcpenboxwidget.h"

#include "kccanvaswindowconstants.h"
#include "kcpenpushbutton.h"

#include <ikcaction.h>
#include <kcwidgetscale.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KcCanvasWindowConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

namespace {

struct ColorChoice
{
    // Serves as object name and as key in m_colorButtons, so it must be unique.
    const char* name;
    const char* color;
    int row;
    int column;
};

// One entry must carry the kBlackButton name, because resetPenBox uses that button without a null
// test.
constexpr ColorChoice kColors[] = {
    {"BtnBlack", "#323232", 0, 0}, {"BtnWhite", "#ffffff", 0, 1}, {"BtnRed", "#FF1000", 0, 2},
    {"BtnYellow", "#FFC510", 1, 0}, {"BtnGreen", "#66D552", 1, 1}, {"BtnBlue", "#326ED9", 1, 2},
};

struct WidthChoice
{
    const char* name;
    // Multiplied by the scale to give the stroke width: factor 5 at scale 2 is 10.
    int factor;
    const char* icon;
};

// The constructor marks the first entry as selected, so the order matters beyond the layout.
constexpr WidthChoice kWidths[] = {
    {"m_pBtnWidth3", 3, kWidthThin}, {"m_pBtnWidth5", 5, kWidthMiddle}, {"m_pBtnWidth10", 10, kWidthWide}};

} // namespace

KcPenBoxWidget::KcPenBoxWidget(double scale, bool topLevel, QWidget* parent)
    : KcCanvasPopupBox(scale, topLevel, parent)
    , m_currentColor(QLatin1String(kBlackButton))
    , m_currentWidth(int(scale * kPenStartWidth))
{
    setFixedSize(px(kPenBoxSize, scale), px(kPenBoxSize, scale));
    auto* back = new QWidget(this);
    back->setObjectName(QLatin1String(kBackName));
    back->setStyleSheet(QString::fromLatin1(kPenBoxStyle).arg(styleNumber(scale), styleNumber(4 * scale)));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(px(kPenGridMargin, scale), px(kPenGridMargin, scale), px(kPenGridMargin, scale),
                             px(kPenGridBottom, scale));
    grid->setSpacing(px(kPenGridSpacing, scale));
    for (const ColorChoice& choice : kColors) {
        const QString name = QLatin1String(choice.name);
        auto* button = new KcPenPushButton(scale, QLatin1String(choice.color), name == m_currentColor, back);
        button->setObjectName(name);
        button->setProperty(kColorProperty, QLatin1String(choice.color));
        grid->addWidget(button, choice.row, choice.column);
        m_colorButtons.insert(name, button);
        connect(button, &KcPenPushButton::signalButtonClick, this, &KcPenBoxWidget::slotStrokeColor);
    }

    auto* separator = new QLabel(back);
    separator->setFixedSize(px(kPenBoxSize, scale), px(kPenSeparatorHeight, scale));
    separator->setStyleSheet(QLatin1String(kPenSeparatorStyle));

    auto* widthRow = new QHBoxLayout;
    widthRow->setContentsMargins(0, 0, 0, 0);
    widthRow->setSpacing(0);
    for (const WidthChoice& choice : kWidths) {
        auto* button = new QPushButton(back);
        button->setObjectName(QLatin1String(choice.name));
        button->setFixedSize(px(kWidthButtonSize, scale), px(kWidthButtonSize, scale));
        button->setIcon(QIcon(QLatin1String(choice.icon)));
        button->setIconSize(QSize(px(kWidthIconSize, scale), px(kWidthIconSize, scale)));
        // Stored unrounded, because applyWidth compares the exact value with the whole-number
        // width.
        button->setProperty(kStrokeWidthProperty, scale * choice.factor);
        widthRow->addWidget(button);
        m_widthButtons.append(button);
        connect(button, &QPushButton::clicked, this, &KcPenBoxWidget::slotSetStrokeWidth);
    }
    markWidth(m_widthButtons.first());

    auto* column = new QVBoxLayout(back);
    column->setContentsMargins(0, 0, 0, px(kPenColumnBottom, scale));
    column->setSpacing(px(kPenColumnSpacing, scale));
    column->addLayout(grid);
    column->addWidget(separator);
    column->addLayout(widthRow);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(back);
}

// Stores the pointer without writing the current colour or width to it; the pen hears of them at
// the next change or reset.
void KcPenBoxWidget::setAction(IKcAction* action)
{
    m_action = action;
}

void KcPenBoxWidget::resetPenBox()
{
    applyWidth(int(m_scale * kPenStartWidth));
    // Deselecting comes first: when black is already current, both calls reach the same button and
    // the second leaves it selected.
    m_colorButtons.value(m_currentColor)->setSelected(false);
    m_colorButtons.value(QLatin1String(kBlackButton))->setSelected(true);
    m_currentColor = QLatin1String(kBlackButton);
    // Written even when black was already current, whereas applyWidth above skips an unchanged
    // width.
    setPenProperty(kColorKey, QLatin1String(kPenResetColor));
}

void KcPenBoxWidget::slotStrokeColor()
{
    // Null when the slot is called directly instead of by a signal.
    QObject* button = sender();
    if (!button)
        return;
    const QString name = button->objectName();
    if (name == m_currentColor)
        return;
    m_colorButtons.value(m_currentColor)->setSelected(false);
    m_colorButtons.value(name)->setSelected(true);
    m_currentColor = name;
    setPenProperty(kColorKey, button->property(kColorProperty).toString());
}

void KcPenBoxWidget::slotSetStrokeWidth()
{
    if (QObject* button = sender())
        applyWidth(button->property(kStrokeWidthProperty).toInt());
}

void KcPenBoxWidget::applyWidth(int width)
{
    if (width == m_currentWidth)
        return;
    // The pen is set before the search below, which may end without a match.
    setPenProperty(kWidthKey, width);
    m_currentWidth = width;
    // A width that no button's exact value matches (scale 0.8 truncates 2.4 to 2) keeps the marks.
    for (QPushButton* button : qAsConst(m_widthButtons)) {
        // At scale 2 the factor 3 button holds 6.0, so a width of 6 moves the mark to it.
        if (button->property(kStrokeWidthProperty).toDouble() == width) {
            markWidth(button);
            return;
        }
    }
}

// Restyles each width button, which also clears the previous mark. The object name goes into the
// sheet, so buttons must be named beforehand, as the constructor does.
void KcPenBoxWidget::markWidth(QPushButton* selected)
{
    const QString border = styleNumber(2 * m_scale);
    const QString radius = styleNumber(4 * m_scale);
    for (QPushButton* button : qAsConst(m_widthButtons)) {
        const char* sheet = button == selected ? kWidthSelected : kWidthOther;
        button->setStyleSheet(QString::fromLatin1(sheet).arg(border, radius, button->objectName()));
    }
}

void KcPenBoxWidget::setPenProperty(const char* name, const QVariant& value)
{
    QObject* pen = m_action ? m_action->getObject() : nullptr;
    if (!pen)
        return;
    // The origin is written before the value, so an object that reacts to the new value already
    // finds it.
    pen->setProperty(kFromKey, QLatin1String(kFromApp));
    pen->setProperty(name, value);
}
