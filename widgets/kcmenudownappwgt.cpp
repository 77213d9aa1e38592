/*
 * Builds a fixed page with a title bar, a picture and two centred lines of text, complete as soon
 * as the constructor returns. The constructor sets size and window flags and then calls
 * initWidget, so callers need no separate build step. The only later interaction is the close
 * button, whose slot closes the window and thereby deletes it.
 */
#include "kcmenudownappwgt.h"

#include "kccentredrow.h"
#include "kcmenupageconstants.h"
#include "kcmenutitlebar.h"
#include "kcwidgetscale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KcMenuPageConstants;
using KcWidgetScale::px;

KcMenuDownAppWgt::KcMenuDownAppWgt(QWidget* parent, double scale)
    : KcCustomDialogShadowEffect(nullptr, true)
    , m_pageScale(scale)
{
    Q_UNUSED(parent)
    setFixedSize(px(kDownloadWidth, scale), px(kDownloadHeight, scale));
    // Adds the tool window type to the flags the base has already set instead of replacing them.
    setWindowFlags(windowFlags() | Qt::Tool);
    // Makes the close slot the end of the object's life, child controls included.
    setAttribute(Qt::WA_DeleteOnClose);
    initWidget();
}

void KcMenuDownAppWgt::initWidget()
{
    const double s = m_pageScale;
    m_centerWidget = new QWidget(this);

    auto* titleBar = new KcMenuTitleBar(QObject::tr("ID_DOWNLOAD_APP"), kDownloadContentWidth, s, m_centerWidget);
    connect(titleBar->closeButton(), &QPushButton::clicked, this, &KcMenuDownAppWgt::slotCloseBtnClicked);

    auto* separator = new QLabel(m_centerWidget);
    separator->setFixedSize(px(kDownloadContentWidth, s), px(1, s));
    separator->setStyleSheet(QString::fromLatin1(kSeparatorStyle));

    auto* picture = new QLabel(m_centerWidget);
    picture->setObjectName(QStringLiteral("imageBtn"));
    picture->setFixedSize(px(kDownloadPictureSide, s), px(kDownloadPictureSide, s));
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("border:none;"));
    // Fast scaling keeps the edges between dark and light squares hard; smooth scaling would blur
    // them and make the code harder to scan.
    picture->setPixmap(QPixmap(QString::fromLatin1(kDownloadPicture))
                               .scaled(picture->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));

    auto* firstText = new QLabel(QObject::tr("ID_DOWN_TANDEM"), m_centerWidget);
    firstText->setFixedSize(px(144, s), px(28, s));
    firstText->setStyleSheet(QString::fromLatin1(kDownloadFirstTextStyle).arg(KcWidgetScale::styleNumber(20 * s)));
    auto* secondText = new QLabel(QObject::tr("ID_TEACHER_TEXT"), m_centerWidget);
    secondText->setFixedSize(px(144, s), px(22, s));
    secondText->setStyleSheet(QString::fromLatin1(kDownloadSecondTextStyle).arg(KcWidgetScale::styleNumber(16 * s)));

    auto* column = new QVBoxLayout(m_centerWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addWidget(separator);
    column->addSpacing(px(100, s));
    column->addLayout(kcCentredRow(picture));
    column->addSpacing(px(24, s));
    column->addLayout(kcCentredRow(firstText));
    column->addSpacing(px(8, s));
    column->addLayout(kcCentredRow(secondText));
    // Takes up the spare height, so the picture and texts keep their distances from the top.
    column->addStretch();
    setCenterWidget(m_centerWidget);
}

void KcMenuDownAppWgt::slotCloseBtnClicked()
{
    close();
}
