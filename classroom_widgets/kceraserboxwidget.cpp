/*
 * Lays out two eraser choices side by side and closes after either is clicked. Only the erase-all
 * choice does more: it triggers the action given to setAction() and emits signalEraserAll.
 */
#include "kceraserboxwidget.h"

#include "kccanvaswindowconstants.h"
#include "kceraserbutton.h"

#include <ikcaction.h>
#include <kcwidgetscale.h>

#include <QHBoxLayout>

using namespace KcCanvasWindowConstants;
using KcWidgetScale::px;

KcEraserBoxWidget::KcEraserBoxWidget(double scale, bool topLevel, QWidget* parent)
    : KcCanvasPopupBox(scale, topLevel, parent)
{
    setFixedSize(px(kEraserBoxWidth, scale), px(kEraserBoxHeight, scale));
    auto* back = new QWidget(this);
    back->setObjectName(QLatin1String(kBackName));
    back->setStyleSheet(QLatin1String(kEraserBoxStyle));
    // Created as selected, so its frame shows as soon as the box opens.
    m_eraserButton = new KcEraserButton(scale, tr("ID_TOOLBAR_ERASER"), QLatin1String(kEraserNormal), true, back);
    m_eraserButton->setObjectName(QStringLiteral("EraserBtn"));
    m_eraseAllButton = new KcEraserButton(scale, tr("ID_TOOLBAR_ERASERALL"), QLatin1String(kEraseAll), false, back);
    m_eraseAllButton->setObjectName(QStringLiteral("pEraserAllBtn"));
    auto* row = new QHBoxLayout(back);
    // The bottom margin is 10 against 8 at the top.
    row->setContentsMargins(px(10, scale), px(8, scale), px(10, scale), px(10, scale));
    row->setSpacing(px(10, scale));
    row->addWidget(m_eraserButton);
    row->addWidget(m_eraseAllButton);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(back);
    connect(m_eraserButton, &KcEraserButton::signalButtonClick, this, &KcEraserBoxWidget::slotEraserBtnClicked);
    connect(m_eraseAllButton, &KcEraserButton::signalButtonClick, this, &KcEraserBoxWidget::slotEraserAllBtnClicked);
}

// The action is not owned, so it must outlive the box or be reset to null here, which the click
// slot checks for.
void KcEraserBoxWidget::setAction(IKcAction* action)
{
    m_action = action;
}

void KcEraserBoxWidget::slotEraserBtnClicked()
{
    hide();
}

// The action runs first, so receivers of the signal are called after it was triggered. The signal
// is emitted even without an action.
void KcEraserBoxWidget::slotEraserAllBtnClicked()
{
    if (m_action)
        m_action->triggerAction();
    emit signalEraserAll();
    hide();
}
