#pragma once

#include "kcscenariomain_global.h"

#include <QWidget>

class QBoxLayout;
class QPushButton;
class IKcNetWorkManager;

// The home window's drop-down menu: the school and classroom names with the settings button,
// then feedback, download app, about and exit. It reports the chosen entry by its id and asks
// to be hidden when it loses the focus.
class KCSCENARIOMAIN_EXPORT KcTitleMenuWgt : public QWidget
{
    Q_OBJECT

public:
    KcTitleMenuWgt(QWidget* parent, double scale);

    void initWidget();
    // Kept for the pages the menu leads to; the menu itself makes no call on it.
    void setNetWorkManager(IKcNetWorkManager* manager) { m_netWorkManager = manager; }

signals:
    void sigMenuBtnClicked(QString sType);
    void sigMenuWidgetHide();

private slots:
    void slotPushBtnClicked();

protected:
    bool event(QEvent* event) override;

private:
    void addHeader(QBoxLayout* column);
    void addEntry(QBoxLayout* column, const char* id, const char* icon, const QString& text, int textWidth);
    void addSeparator(QBoxLayout* column, int width, bool rightAligned);
    QWidget* makeNameLabel(const QString& name, QWidget* parent);

    double m_scale;
    QWidget* m_backWidget = nullptr;
    IKcNetWorkManager* m_netWorkManager = nullptr;
    bool m_built = false;
};
