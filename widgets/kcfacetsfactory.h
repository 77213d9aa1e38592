#pragma once

#include "facet_global.h"

#include <QObject>

// The widget library's factory object; it offers nothing yet.
class FACET_EXPORT KcFacetsFactory : public QObject
{
    Q_OBJECT
public:
    KcFacetsFactory();
    ~KcFacetsFactory() override;
};
