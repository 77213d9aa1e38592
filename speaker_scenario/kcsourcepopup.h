#pragma once

#include "kcscenariospeaker_global.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

namespace facet {
class KcToolButton;
}

// The panel of video-source buttons that a tile or the interaction window opens over its video:
// it lays the buttons out, highlights the current source and enables the sources a user offers.
// Choosing a source is its owner's business: the owner connects to each button.
class KCSCENARIOSPEAKER_EXPORT KcSourcePopup : public QWidget
{
    Q_OBJECT

public:
    // Tile: all six sources; ListenerTile: the same without the desktop and the canvas to show;
    // Window: the four camera and stream sources of the interaction window.
    enum class Kind { Tile, ListenerTile, Window };

    KcSourcePopup(Kind kind, double scale, QWidget* parent);

    // Null for a source this pop-up does not offer.
    facet::KcToolButton* button(const QString& sourceId) const;
    QWidget* cell(const QString& sourceId) const;

    // Highlights sourceId; the canvas and unknown ids leave the highlight as it was.
    void setCurrentSource(const QString& sourceId);
    // Enables the four camera and stream sources found in sources; an empty list disables them.
    void enableSources(const QStringList& sources);

    // The icon set a source button is given: normal, hover, disabled.
    static QVector<QString> iconSet(const QString& normalIcon);

private:
    struct Entry
    {
        QString sourceId;
        QString normalIcon;
        QWidget* cell = nullptr;
        facet::KcToolButton* button = nullptr;
    };

    void addEntry(const char* objectName, const char* sourceId, const char* textId, const char* icon);
    const Entry* entry(const QString& sourceId) const;

    double m_scale;
    QVector<Entry> m_entries;
};
