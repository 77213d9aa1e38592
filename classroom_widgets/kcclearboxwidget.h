#pragma once

#include "kcfacet_global.h"

#include <QWidget>

class IKcActionManager;
class KcClearButton;

// The teacher's clear choices: everyone's strokes, the own ones, or the others'.
class KCFACET_EXPORT KcClearBoxWidget : public QWidget
{
    Q_OBJECT

public:
    enum ClearChoice { ClearAll, ClearOwn, ClearOther };

    KcClearBoxWidget(double scale, bool topLevel, QWidget* parent);

    // The action manager holding the three clear actions (not owned).
    void setAction(IKcActionManager* manager);

    KcClearButton* choiceButton(ClearChoice choice) const;

signals:
    void signalEraserAll();

private slots:
    void sloClearAllBtnClicked();
    void sloClearOwnBtnClicked();
    void sloClearOtherBtnClicked();

protected:
    // What a choice does; by default it triggers the choice's clear action. The box then hides.
    virtual void applyChoice(ClearChoice choice);

private:
    void choose(ClearChoice choice);

    IKcActionManager* m_manager = nullptr;
    KcClearButton* m_buttons[3] = {};
};
