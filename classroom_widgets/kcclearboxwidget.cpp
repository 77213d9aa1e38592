/*
 * Shows three clear choices in a column and turns a click into a network clear action. Each
 * button's click slot passes its choice to choose(), which runs applyChoice() and then hides the
 * box. The action is looked up by id in the manager at click time, so setAction() has to come
 * before the first click but not before construction.
 */
#include "kcclearboxwidget.h"

#include "kccanvaspopupbox.h"
#include "kccanvaswindowconstants.h"
#include "kcclearbutton.h"

#include <ikcaction.h>
#include <ikcactionmanager.h>
#include <kcwidgetscale.h>

#include <QDebug>
#include <QVBoxLayout>

using namespace KcCanvasWindowConstants;
using KcWidgetScale::px;

KcClearBoxWidget::KcClearBoxWidget(double scale, bool topLevel, QWidget* parent)
    : QWidget(parent)
{
    KcCanvasPopupBox::applyBoxFlags(this, topLevel);
    setFixedSize(px(kClearBoxWidth, scale), px(kClearBoxHeight, scale));
    auto* back = new QWidget(this);
    back->setObjectName(QStringLiteral("clearBackWidget"));
    back->setStyleSheet(QLatin1String(kClearBoxStyle));
    // The array is indexed by ClearChoice, so each button must sit at its own enum value.
    m_buttons[ClearAll] = new KcClearButton(scale, tr("ID_TOOLBAR_CLEARALL"), QLatin1String(kClearAllPicture), false, back);
    m_buttons[ClearAll]->setObjectName(QStringLiteral("ClearAllBtn"));
    m_buttons[ClearOwn] = new KcClearButton(scale, tr("ID_TOOLBAR_CLEAROWN"), QLatin1String(kClearOwnPicture), false, back);
    m_buttons[ClearOwn]->setObjectName(QStringLiteral("ClearOwnBtn"));
    m_buttons[ClearOther]
        = new KcClearButton(scale, tr("ID_TOOLBAR_CLEAROTHER"), QLatin1String(kClearOtherPicture), false, back);
    m_buttons[ClearOther]->setObjectName(QStringLiteral("ClearOtherBtn"));
    auto* column = new QVBoxLayout(back);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Lines appear in enum order: all, own, other.
    for (KcClearButton* button : m_buttons)
        column->addWidget(button);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(back);
    connect(m_buttons[ClearAll], &KcClearButton::signalButtonClick, this, &KcClearBoxWidget::sloClearAllBtnClicked);
    connect(m_buttons[ClearOwn], &KcClearButton::signalButtonClick, this, &KcClearBoxWidget::sloClearOwnBtnClicked);
    connect(m_buttons[ClearOther], &KcClearButton::signalButtonClick, this,
            &KcClearBoxWidget::sloClearOtherBtnClicked);
}

void KcClearBoxWidget::setAction(IKcActionManager* manager)
{
    // Only the pointer is kept, so the manager must outlive the box or be replaced here.
    m_manager = manager;
}

KcClearButton* KcClearBoxWidget::choiceButton(ClearChoice choice) const
{
    return m_buttons[choice];
}

void KcClearBoxWidget::sloClearAllBtnClicked()
{
    choose(ClearAll);
}

void KcClearBoxWidget::sloClearOwnBtnClicked()
{
    choose(ClearOwn);
}

void KcClearBoxWidget::sloClearOtherBtnClicked()
{
    choose(ClearOther);
}

// The choice is applied while the box is still visible, and the box closes even when no action was
// found.
void KcClearBoxWidget::choose(ClearChoice choice)
{
    applyChoice(choice);
    hide();
}

void KcClearBoxWidget::applyChoice(ClearChoice choice)
{
    // Ids are in ClearChoice order, so ClearOther, value 2, picks kNetDeleteOther. Reordering the
    // enum without this table would trigger the wrong clear.
    static const char* const ids[] = {kNetDeleteAll, kNetDeleteOwn, kNetDeleteOther};
    IKcAction* action = m_manager ? m_manager->getAction(QLatin1String(ids[choice])) : nullptr;
    if (!action) {
        qWarning() << "KcClearBoxWidget: no action" << ids[choice];
        return;
    }
    action->triggerAction();
}
