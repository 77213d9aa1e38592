#pragma once

#include "ikcframestrokecontroller.h"

// A plain text controller: it keeps the canvas and the last properties it was given.
class KcFrameStrokeController : public IKcFrameStrokeController
{
public:
    IKcCanvas* canvas() const { return m_canvas; }
    QVariantMap properties() const { return m_properties; }

    void setCanvas(IKcCanvas* canvas) override { m_canvas = canvas; }
    void applyProperties(QVariantMap properties) override { m_properties = properties; }

private:
    IKcCanvas* m_canvas = nullptr;
    QVariantMap m_properties;
};
