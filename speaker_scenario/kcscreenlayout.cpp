#include "kcscreenlayout.h"

#include "kcqtscreenlayout.h"

#include <QPointer>

namespace {
QPointer<KcScreenLayout> g_chosen;
}

KcScreenLayout::KcScreenLayout(QObject* parent)
    : QObject(parent)
{
}

KcScreenLayout::~KcScreenLayout() = default;

KcScreenLayout* KcScreenLayout::instance()
{
    if (g_chosen)
        return g_chosen;
    // Lives as long as the process: widgets may ask for screens until the very end.
    static KcQtScreenLayout* qtScreens = new KcQtScreenLayout;
    return qtScreens;
}

void KcScreenLayout::setInstance(KcScreenLayout* layout)
{
    g_chosen = layout;
}
