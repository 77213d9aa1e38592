#pragma once

#include "kcframeactionbase.h"

namespace Slatecore {

// Takes every item off the canvas's current page.
class KcDeleteAllItemsAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    explicit KcDeleteAllItemsAction(QObject* parent);

private slots:
    void slotTriggered(bool checked);
};

} // namespace Slatecore
