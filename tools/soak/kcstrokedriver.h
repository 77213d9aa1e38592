#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

class KcProbeClient;

// Draws strokes on one classroom's canvas through its canvas program's probe (press, moves,
// release on the canvas view) and records each stroke the page gained under the classroom's uid,
// with its geometry on that page.
class KcStrokeDriver
{
public:
    struct Drawn
    {
        QString key; // "uid,oid" as the page names it
        qint64 atMs = 0;
        QJsonObject geometry;
    };

    KcStrokeDriver(const QString& name, int uid);

    // Draws the next stroke; false (with *error) when the probe did not take it or the page did not
    // gain exactly one stroke of this classroom.
    bool drawNext(const KcProbeClient& probe, QString* error);
    // Forget the page's strokes known so far (a canvas program started anew shows a new page).
    void forgetPage() { m_known.clear(); }

    QString name() const { return m_name; }
    int uid() const { return m_uid; }
    QList<Drawn> drawn() const { return m_drawn; }
    int failures() const { return m_failures; }

private:
    QString m_name;
    int m_uid = 0;
    int m_next = 0;
    QSet<QString> m_known;
    QList<Drawn> m_drawn;
    QSet<QString> m_drawnKeys;
    int m_failures = 0;
};
