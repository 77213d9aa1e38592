#pragma once

#include "ikccanvaspages.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QUndoStack>

class KcCanvasPage;

// The canvas's pages in order and the undo history they share.
class KcCanvasPages : public QObject, public IKcCanvasPages
{
    Q_OBJECT

public:
    explicit KcCanvasPages(QObject* parent);
    ~KcCanvasPages() override;

    // New pages get scenes of this size.
    void setSceneSize(const QSizeF& size) { m_sceneSize = size; }
    KcCanvasPage* pageAt(int index) const;
    void clear();

    int count() override;
    IKcCanvasPage* page(int index) override;
    int indexOf(IKcCanvasPage* page) override;
    IKcCanvasPage* createPage(int index) override;
    QUndoStack* getUndoStack() override;

private:
    QUndoStack m_undo;
    QList<KcCanvasPage*> m_pages;
    QSizeF m_sceneSize;
};
