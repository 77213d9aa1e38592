#pragma once

#include "ikcframescenario.h"

namespace Slatecore {

// A plain whiteboard scenario: it answers with what it was given, and holds its own fit rectangle.
class KcFrameScenario : public IKcScenario, public IKcFitHolder, public IKcFitItem
{
public:
    void setCurrentCanvas(IKcCanvas* canvas) { m_canvas = canvas; }
    void setScenarioName(const QString& name) { m_name = name; }
    void setFitRect(const QRectF& rect) { m_fitRect = rect; }

    IKcCanvas* getCurrentCanvas() override { return m_canvas; }
    QString getScenarioName() override { return m_name; }
    IKcFitHolder* getFitHolder() override { return this; }
    IKcFitItem* getFitItem() override { return this; }
    QRectF fitRect() override { return m_fitRect; }

private:
    IKcCanvas* m_canvas = nullptr;
    QString m_name;
    QRectF m_fitRect;
};

} // namespace Slatecore
