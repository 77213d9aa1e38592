#pragma once

// A whiteboard frame that only writes down what the actions ask of it, in one shared log.

#include "ikcaction.h"
#include "ikccanvas.h"
#include "ikccanvaspage.h"
#include "ikccanvaspages.h"
#include "ikcframescenario.h"
#include "ikcframestrokecontroller.h"
#include "ikcmodule.h"
#include "ikcswitchmodulecontroller.h"

#include <QAction>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QUndoStack>

#include <memory>
#include <vector>

// QJsonObject keeps its keys sorted, so the text does not depend on insertion order: Width set
// before Color still gives {"Color":...,"Width":...}. Tests can therefore compare it with fixed
// strings.
inline QString compact(const QJsonObject& json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

class RecordingModule : public IKcModule
{
public:
    explicit RecordingModule(QStringList* log) : m_log(log) {}
    void setModuleProperty(const QString&, const QVariant&) override {}
    void setModuleProperties(const QVariantMap& properties) override
    {
        *m_log << "module.setModuleProperties " + compact(QJsonObject::fromVariantMap(properties));
    }
    QObject* getObject() override { return nullptr; }
    void replayDown(QPointF, QVariantMap) override {}
    void replayMove(QPointF, QVariantMap) override {}
    void replayUp(QPointF, QVariantMap) override {}
    void replayR(QVariantMap) override {}

private:
    QStringList* m_log;
};

class RecordingPage : public IKcCanvasPage
{
public:
    RecordingPage(const QString& name, QStringList* log) : name(name), m_log(log) {}
    void getItems(QList<IKcCanvasItem*>&) override {}
    void addItem(IKcCanvasItem*, int) override {}
    void removeItems(QList<IKcCanvasItem*>) override {}
    QObject* scene() override { return nullptr; }
    void getPageJson(QJsonObject&) override {}
    void executeCommand(const QString& command) override { *m_log << name + ".executeCommand " + command; }

    const QString name;

private:
    QStringList* m_log;
};

// A null page and a page of another class both come out as "null", so the log cannot tell these
// two apart.
inline QString nameOf(IKcCanvasPage* page)
{
    auto* recording = dynamic_cast<RecordingPage*>(page);
    return recording ? recording->name : QStringLiteral("null");
}

// Pages p0, p1, ...; indexOf can be made to answer -1; the undo stack holds two steps.
class RecordingPages : public IKcCanvasPages
{
public:
    // Passes the log argument on to each page. The pushed commands are owned by the stack and put
    // its index at 2, so one undo moves it to 1.
    RecordingPages(int count, QStringList* log) : m_log(log)
    {
        for (int i = 0; i < count; ++i)
            m_pages.emplace_back(new RecordingPage(QStringLiteral("p%1").arg(i), log));
        undoStack.push(new QUndoCommand);
        undoStack.push(new QUndoCommand);
    }
    int count() override { return int(m_pages.size()); }
    IKcCanvasPage* page(int index) override
    {
        // The sign is tested before the cast to size_t. Indexes such as -1 or count() give null
        // instead of making at() throw.
        return index >= 0 && index < count() ? m_pages.at(size_t(index)).get() : nullptr;
    }
    int indexOf(IKcCanvasPage* page) override
    {
        // Stands for a page that the collection does not know, while page() and count() go on
        // answering normally.
        if (lostPages)
            return -1;
        for (int i = 0; i < count(); ++i) {
            if (m_pages.at(size_t(i)).get() == page)
                return i;
        }
        return -1;
    }
    IKcCanvasPage* createPage(int index) override
    {
        *m_log << QStringLiteral("pages.createPage %1").arg(index);
        // The new page is kept apart from m_pages, so count() and the indexes stay as they were. A
        // second call deletes the page returned by the first.
        m_created.reset(new RecordingPage(QStringLiteral("new"), m_log));
        return m_created.get();
    }
    QUndoStack* getUndoStack() override { return withUndo ? &undoStack : nullptr; }

    bool lostPages = false;
    bool withUndo = true;
    QUndoStack undoStack;

private:
    QStringList* m_log;
    std::vector<std::unique_ptr<RecordingPage>> m_pages;
    std::unique_ptr<RecordingPage> m_created;
};

class RecordingCanvas : public IKcCanvas
{
public:
    // The pages member takes the log argument, not m_log, because m_log is declared after it and
    // is not yet set at that point.
    RecordingCanvas(const QString& name, int pageCount, QStringList* log)
        : name(name), pages(pageCount, log), m_log(log)
    {
        // Null when pageCount is 0. Tests overwrite this field to start from another page or from
        // none.
        current = pages.page(0);
    }
    void initCanvasState(int, int) override {}
    QAbstractScrollArea* getView() override { return nullptr; }
    IKcCanvasPages* getPages() override { return withPages ? &pages : nullptr; }
    IKcCanvasOptions* getCanvasOptions() override { return nullptr; }
    IKcCanvasPage* currentPage() override { return current; }
    // Reports success without moving current, so a second trigger would start from the same page
    // again.
    bool switchPage(IKcCanvasPage* from, IKcCanvasPage* to) override
    {
        *m_log << "canvas.switchPage " + nameOf(from) + " " + nameOf(to);
        return true;
    }
    void setCurrentPage(IKcCanvasPage* page, int flags) override
    {
        *m_log << QStringLiteral("canvas.setCurrentPage %1 %2").arg(nameOf(page)).arg(flags);
    }
    void setMatrix(const QMatrix& matrix) override
    {
        *m_log << QStringLiteral("canvas.setMatrix %1").arg(matrix.isIdentity() ? "identity" : "other");
    }
    // The margin is printed with six significant digits, so the float 0.03f, slightly off as a
    // double, still reads 0.03. A full line is "canvas.fitToRect 0.03 0 10,20 300x200".
    bool fitToRect(float margin, int flags, QRectF rect) override
    {
        *m_log << QStringLiteral("canvas.fitToRect %1 %2 %3,%4 %5x%6")
                      .arg(double(margin)).arg(flags).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        return true;
    }
    void updateView() override { *m_log << "canvas.updateView"; }
    QObject* getObject() override { return nullptr; }

    const QString name;
    RecordingPages pages;
    IKcCanvasPage* current = nullptr;
    bool withPages = true;

private:
    QStringList* m_log;
};

// The overload for canvases. "null" in a switchModule or updateModule line normally means that the
// action had no canvas to pass.
inline QString nameOf(IKcCanvas* canvas)
{
    auto* recording = dynamic_cast<RecordingCanvas*>(canvas);
    return recording ? recording->name : QStringLiteral("null");
}

// Hands out one module handle per module id.
class RecordingSwitcher : public IKcSwitchModuleController
{
public:
    explicit RecordingSwitcher(QStringList* log) : module(log), m_log(log) {}
    void setPluginsController(IKcFramePluginsController*) override {}
    void switchModule(const QString& moduleId, IKcCanvas* canvas, QJsonObject& properties) override
    {
        *m_log << "switchModule " + moduleId + " " + nameOf(canvas) + " " + compact(properties);
    }
    // Returns the same module whatever the id is. The pointer belongs to this object and must not
    // be deleted or used after it.
    IKcModule* getModuleHandle(const QString& moduleId) override
    {
        *m_log << "getModuleHandle " + moduleId;
        return &module;
    }
    // Writes "handle" when the caller passes back the module that getModuleHandle gave out, and
    // "other" for a different or null pointer.
    void updateModule(IKcCanvas* canvas, IKcModule* handle, QJsonObject& properties) override
    {
        *m_log << "updateModule " + nameOf(canvas) + (handle == &module ? " handle " : " other ") + compact(properties);
    }

    RecordingModule module;

private:
    QStringList* m_log;
};

// Is its own fit holder and fit item, so the flags can break the chain at either step: no holder,
// or a holder without an item.
class RecordingScenario : public Slatecore::IKcScenario, public Slatecore::IKcFitHolder, public Slatecore::IKcFitItem
{
public:
    IKcCanvas* getCurrentCanvas() override { return canvas; }
    QString getScenarioName() override { return name; }
    Slatecore::IKcFitHolder* getFitHolder() override { return withHolder ? this : nullptr; }
    Slatecore::IKcFitItem* getFitItem() override { return withItem ? this : nullptr; }
    // Fixed numbers, expected again in the fitToRect lines as 10,20 300x200.
    QRectF fitRect() override { return QRectF(10, 20, 300, 200); }

    // Not owned; null until a test sets it, which stands for a scenario without a canvas.
    IKcCanvas* canvas = nullptr;
    QString name;
    bool withHolder = true;
    bool withItem = true;
};

class RecordingTextController : public IKcFrameStrokeController
{
public:
    explicit RecordingTextController(QStringList* log) : m_log(log) {}
    void setCanvas(IKcCanvas* canvas) override { *m_log << "text.setCanvas " + nameOf(canvas); }
    void applyProperties(QVariantMap properties) override
    {
        *m_log << "text.applyProperties " + compact(QJsonObject::fromVariantMap(properties));
    }

private:
    QStringList* m_log;
};

// Stands for the statistics action: it writes down what it is handed and when it is triggered.
class RecordingStatistics : public IKcAction
{
public:
    explicit RecordingStatistics(QStringList* log) : m_log(log) {}
    QObject* getObject() override { return nullptr; }
    QAction* getAction() override { return nullptr; }
    void setID(const QString&) override {}
    void setCanvas(IKcCanvas*) override {}
    void setPropertyInfo(const QJsonObject& info) override { *m_log << "statistics.setPropertyInfo " + compact(info); }
    QJsonObject propertyInfo() override { return {}; }
    // The two overloads log different texts, so a comparison also shows which of them the action
    // called.
    void triggerAction(const QJsonObject&) override { *m_log << "statistics.triggerAction(json)"; }
    void triggerAction() override { *m_log << "statistics.triggerAction"; }
    void bindingUI(IKcTestAutoUI*) override {}
    void unBindingUI(IKcTestAutoUI*) override {}
    bool isSucceed(QJsonObject&) override { return false; }
    void notifyErrorInfo(const QJsonObject&) override {}
    void notifySucceeInfo(const QJsonObject&) override {}
    void setScenario(::IKcScenario*&) override {}
    void bingingStatisticsAction(IKcAction*) override {}

private:
    QStringList* m_log;
};

// Writes every signal of an object into the log by name, in the order they come.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    // The sender must be a QAction or derived from it, since the loop starts after the methods
    // that QAction and its bases declare. Signals such as changed() or destroyed() are thereby
    // left out.
    SignalLog(QObject* sender, QStringList* log) : m_log(log)
    {
        const QMetaObject* meta = sender->metaObject();
        // The connection by index needs the absolute method number. indexOfSlot finds it because
        // hit() is declared under public slots.
        const int hit = metaObject()->indexOfSlot("hit()");
        for (int i = QAction::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            // Signals of different signatures all fit hit(), which takes no arguments. Sender and
            // log live in one thread here, so the calls are direct and come in emission order.
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                QMetaObject::connect(sender, i, this, hit);
        }
    }

public slots:
    // sender() and senderSignalIndex() are valid only during a call made by a signal, so calling
    // hit() directly would dereference null. name() leaves out the parameter list.
    void hit() { *m_log << "signal " + sender()->metaObject()->method(senderSignalIndex()).name(); }

private:
    QStringList* m_log;
};
