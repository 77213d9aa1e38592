/*
 * Lays out a two-row grid of buttons for choosing a video source, built once in the constructor
 * and hidden at first. addEntry() records each source with its cell, button and normal icon, and
 * the layout, the lookups, the highlight and the enabling all work from that one list.
 * Highlighting and enabling are independent: the first marks the current source, the second
 * follows a list of announced sources.
 */
#include "kcsourcepopup.h"

#include "kcthumbnailconstants.h"
#include "kctoolbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace KcThumbnailConstants;

namespace {

QLabel* separator(int width, int height, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(width, height);
    label->setStyleSheet(QString::fromLatin1(kSeparatorStyle));
    return label;
}

// The sources whose enabling follows the user's announced list.
bool followsAnnouncedList(const QString& sourceId)
{
    return sourceId == QLatin1String(kSourceBooth) || sourceId == QLatin1String(kSourceTeacher)
        || sourceId == QLatin1String(kSourceStudent) || sourceId == QLatin1String(kSourceRecorded);
}

} // namespace

KcSourcePopup::KcSourcePopup(Kind kind, double scale, QWidget* parent)
    : QWidget(parent)
    , m_scale(scale)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    const bool tile = kind != Kind::Window;
    const int width = kind == Kind::Tile ? kPopupWide : kPopupNarrow;
    setFixedSize(int(width * scale), int(kPopupHeight * scale));
    setStyleSheet(QString::fromLatin1(kPopupStyle).arg(2 * scale));

    // The order of these calls is the grid order, row by row: desktop, teacher, student above
    // canvas, booth, recorded for the tile kinds; teacher, student above booth, recorded for a
    // window.
    if (tile)
        addEntry("screenVideoBtn", kSourceDesktop, "ID_VIDEO_SCREEN", "imageDir:/thumbnail/ID_SCREEN_NORMAL.png");
    addEntry("speakerVideoBtn", kSourceTeacher, "ID_VIDEO_SPEAKERSTREAM", "imageDir:/thumbnail/ID_SPEAKER_VIDEO_NORMAL.png");
    addEntry("studentVideoBtn", kSourceStudent, "ID_VIDEO_STUDENTSTREAM", "imageDir:/thumbnail/ID_STUDENT_VIDEO_NORMAL.png");
    if (tile)
        addEntry("canvasBtn", kSourceCanvas, "ID_CANVAS", kCanvasNormal);
    addEntry("boothVideoBtn", kSourceBooth, "ID_VIDEO_BOOTHINPUT", "imageDir:/thumbnail/ID_BOOTH_NORMAL.png");
    addEntry("recordVideoBtn", kSourceRecorded, "ID_VIDEO_RECORDEDSTREAM",
             "imageDir:/thumbnail/ID_RECORD_BROADCAST_NORMAL.png");

    // Half the entries per row, a line between the cells of a row and one between the rows.
    const int perRow = m_entries.size() / 2;
    const int cellHeight = int(kCellHeight * scale);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int row = 0; row < 2; ++row) {
        auto* rowLayout = new QHBoxLayout;
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        for (int i = 0; i < perRow; ++i) {
            if (i > 0)
                rowLayout->addWidget(separator(1, cellHeight, this));
            // With six entries perRow is 3, so the second row starts at index 3; an odd number of
            // entries would leave the last cell out of the layout.
            rowLayout->addWidget(m_entries[row * perRow + i].cell);
        }
        layout->addLayout(rowLayout);
        if (row == 0)
            layout->addWidget(separator(int((tile ? kTileRowLine : kPopupNarrow) * scale), 1, this));
    }

    // The two hidden cells are the first of their rows, so two remain in each, in keeping with the
    // narrow width. Their entries stay in the list, so lookups still find them.
    if (kind == Kind::ListenerTile) {
        cell(QString::fromLatin1(kSourceDesktop))->hide();
        cell(QString::fromLatin1(kSourceCanvas))->hide();
    }
    hide();
}

void KcSourcePopup::addEntry(const char* objectName, const char* sourceId, const char* textId, const char* icon)
{
    Entry e;
    e.sourceId = QString::fromLatin1(sourceId);
    e.normalIcon = QString::fromLatin1(icon);
    e.cell = new QWidget(this);
    e.cell->setFixedSize(int(kCellWidth * m_scale), int(kCellHeight * m_scale));
    e.cell->setStyleSheet(QString::fromLatin1(kCellStyle));
    e.button = new facet::KcToolButton(m_scale, e.cell);
    e.button->setFixedSize(int(kCellWidth * m_scale), int(kCellHeight * m_scale));
    e.button->setObjectName(QString::fromLatin1(objectName));
    e.button->setDataInfo(iconSet(e.normalIcon), QObject::tr(textId));
    m_entries.append(e);
}

// Derives the icons by file name: ID_BOOTH_NORMAL.png gives ID_BOOTH_HOVER.png and
// ID_BOOTH_DISABLE.png. The order matters, since setCurrentSource() takes the hover icon from
// index 1.
QVector<QString> KcSourcePopup::iconSet(const QString& normalIcon)
{
    QString hover = normalIcon;
    QString disabled = normalIcon;
    hover.replace(QLatin1String("NORMAL"), QLatin1String("HOVER"));
    disabled.replace(QLatin1String("NORMAL"), QLatin1String("DISABLE"));
    return {normalIcon, hover, disabled};
}

// The pointer aims into m_entries, so it must not be kept across an append. It is null when this
// kind has no such entry, as for the desktop in a window popup.
const KcSourcePopup::Entry* KcSourcePopup::entry(const QString& sourceId) const
{
    for (const Entry& e : m_entries) {
        if (e.sourceId == sourceId)
            return &e;
    }
    return nullptr;
}

facet::KcToolButton* KcSourcePopup::button(const QString& sourceId) const
{
    const Entry* e = entry(sourceId);
    return e ? e->button : nullptr;
}

QWidget* KcSourcePopup::cell(const QString& sourceId) const
{
    const Entry* e = entry(sourceId);
    return e ? e->cell : nullptr;
}

void KcSourcePopup::setCurrentSource(const QString& sourceId)
{
    // The canvas never takes the highlight, and an id without an entry is ignored; in both cases
    // the previous highlight stays.
    if (sourceId == QLatin1String(kSourceCanvas) || !entry(sourceId))
        return;
    for (const Entry& e : m_entries) {
        if (e.sourceId == QLatin1String(kSourceCanvas))
            continue;
        const bool current = e.sourceId == sourceId;
        e.button->renewIcon(current ? iconSet(e.normalIcon).at(1) : e.normalIcon);
        e.button->setButtonTextStyle(current);
        e.cell->setStyleSheet(QString::fromLatin1(current ? kCellSelectedStyle : kCellNormalStyle));
    }
}

void KcSourcePopup::enableSources(const QStringList& sources)
{
    for (const Entry& e : m_entries) {
        // An empty list disables all four announced sources; desktop and canvas keep their state
        // whatever the list holds.
        if (followsAnnouncedList(e.sourceId))
            e.button->setButtonEnable(!sources.isEmpty() && sources.contains(e.sourceId));
    }
}
