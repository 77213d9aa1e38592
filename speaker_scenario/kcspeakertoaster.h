#pragma once

#include <QFont>
#include <QSize>
#include <QString>

// Shows the teaching screen's notices: one toast per notice, centred on screen 0 by the text's
// width in the window's font. A toast releases itself once it has hidden.
class KcSpeakerToaster
{
public:
    void setScreen(const QSize& size, const QFont& font);
    void show(const QString& text) const;

private:
    QSize m_screen;
    QFont m_font;
};
