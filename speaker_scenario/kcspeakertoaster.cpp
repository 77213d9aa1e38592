/*
 * Centres each notice from the size and font kept by setScreen, which must come first: 200-pixel
 * text on a 1920-pixel screen starts at x 860.
 */
#include "kcspeakertoaster.h"

#include "kctoastwidget.h"

#include <QFontMetrics>

void KcSpeakerToaster::setScreen(const QSize& size, const QFont& font)
{
    m_screen = size;
    m_font = font;
}

void KcSpeakerToaster::show(const QString& text) const
{
    const int halfText = QFontMetrics(m_font).horizontalAdvance(text) / 2;
    auto* toast = new KcToastWidget(nullptr);
    toast->showDialog(text, static_cast<int>(m_screen.width() * 0.5 - halfText),
                      static_cast<int>(m_screen.height() * 0.5));
}
