/*
 * Builds a tile that holds two children in one row, the renderer and the network-error page, and
 * switches between them by hiding one and showing the other. initWidget() creates both children
 * and the layout; until it has run, the setters leave the tile unchanged and getIKcUser() answers
 * null. After that, setIKcUser() and the network slot both decide which child is visible, so the
 * later call wins.
 */
#include "kcbasevideowidget.h"

#include "kcnetworkanomaly.h"
#include "kcopenglwidget.h"
#include "kcwidgetscale.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKcBaseVideo, "kc.facet.videotile")

KcBaseVideoWidget::KcBaseVideoWidget(QWidget* parent)
    : QWidget(parent)
    , m_scale(KcWidgetScale::appScaleFactor())
{
}

void KcBaseVideoWidget::initWidget()
{
    // The renderer pointer doubles as the mark that the tile is built; a second pass would create
    // a second set of children.
    if (m_renderer) {
        qCWarning(lcKcBaseVideo) << "video tile built twice: ignored";
        return;
    }
    m_renderer = new KcOpenGLWidget(this);
    m_renderer->resize(size());
    m_renderer->initWidget(QJsonObject());
    m_renderer->show();

    m_networkError = new KcNetWorkAnomaly(this);
    m_networkError->resize(size());
    m_networkError->initWidget();
    m_networkError->showNetWorkError(true);
    m_networkError->hide();

    // One of the two is always hidden, so the visible one fills the tile.
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_renderer);
    m_layout->addWidget(m_networkError);
}

void KcBaseVideoWidget::setIKcUser(IKcUser* user)
{
    if (!m_renderer) {
        qCWarning(lcKcBaseVideo) << "video tile used before initWidget: participant not shown";
        return;
    }
    m_renderer->setIKcUser(user);
    m_renderer->show();
    // The page goes away even if the last report said the network is down; the next report can
    // bring it back.
    m_networkError->hide();
}

IKcUser* KcBaseVideoWidget::getIKcUser()
{
    return m_renderer ? m_renderer->getIKcUser() : nullptr;
}

void KcBaseVideoWidget::setMargins(int left, int top, int right, int bottom)
{
    if (m_layout)
        m_layout->setContentsMargins(left, top, right, bottom);
}

void KcBaseVideoWidget::setVideoStreamType(bool showStream, bool smallError)
{
    if (!m_renderer)
        return;
    m_renderer->setShowVideoStreamFlag(showStream);
    m_networkError->showNetWorkError(smallError);
}

void KcBaseVideoWidget::slotInternetStatusChanged(bool bNetWorkError)
{
    if (!m_renderer)
        return;
    m_renderer->setVisible(bNetWorkError);
    m_networkError->setVisible(!bNetWorkError);
}
