/*
 * Offers an offline page and a loading page in a stacked layout, both built once in the
 * constructor from sizes multiplied by the scale. The refresh button moves from the first to the
 * second and starts the movie. The way back takes two calls from the owner, stopLoading for the
 * movie and showErrorPage for the page, as neither does the other's work.
 */
#include "kccenternetworkwgt.h"

#include "kccoursepageconstants.h"

#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int PageWidth = 1024;
constexpr int PageHeight = 668;
// Positions in the stack. They hold because the constructor inserts the pages in this order into
// an empty layout.
constexpr int ErrorPageIndex = 0;
constexpr int LoadingPageIndex = 1;

// %1 is the corner radius and %2 the font size, in whole pixels: at scale 1.5 they become 6 and
// 21. The selectors match a button by its object name pushBtn, so renaming the button loses the
// style.
const char ButtonStyle[] =
        "QPushButton#pushBtn{border: 1px solid #1890FF;border-radius: %1px;font-family: Microsoft YaHei;"
        "font-size: %2px;color:#1890FF;}QPushButton#pushBtn:hover{background-color:#1890FF;color:#ffffff}"
        "QPushButton#pushBtn:pressed{background-color:#2089E9;color:#ffffff;}";

QLabel* textLabel(const QString& text, int height, const char* colour, double fontSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedHeight(height);
    label->setAlignment(Qt::AlignCenter);
    // The 'g' format drops trailing zeros and keeps fractions: 20 * 1.25 gives 25px, 14 * 1.1
    // gives 15.4px.
    label->setStyleSheet(QStringLiteral("QLabel{font-size: %1px;color:%2;border:0px;}")
                                 .arg(QString::number(fontSize, 'g', 6), QLatin1String(colour)));
    return label;
}

} // namespace

KcCenterNetWorkWgt::KcCenterNetWorkWgt(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
{
    setFixedSize(int(PageWidth * m_scale), int(PageHeight * m_scale));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background:#FFFFFF"));
    m_stack = new QStackedLayout(this);
    m_stack->insertWidget(ErrorPageIndex, createErrorPage());
    m_stack->insertWidget(LoadingPageIndex, createLoadingPage());
    m_stack->setCurrentIndex(ErrorPageIndex);
}

QWidget* KcCenterNetWorkWgt::createErrorPage()
{
    const double s = m_scale;
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* picture = new QLabel(page);
    const QSize pictureSize(int(320 * s), int(292 * s));
    picture->setFixedSize(pictureSize);
    picture->setPixmap(QPixmap(QLatin1String(KcCoursePageConstants::NetworkErrorPicture))
                               .scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    m_refreshButton = new QPushButton(tr("ID_NETWORK_REFRESH"), page);
    m_refreshButton->setObjectName(QStringLiteral("pushBtn"));
    m_refreshButton->setFixedSize(int(88 * s), int(32 * s));
    // Keeps the keyboard focus where it is when the button is clicked or Tab is pressed.
    m_refreshButton->setFocusPolicy(Qt::NoFocus);
    m_refreshButton->setDefault(false);
    m_refreshButton->setAutoDefault(false);
    m_refreshButton->setStyleSheet(QString::fromLatin1(ButtonStyle).arg(int(4 * s)).arg(int(14 * s)));
    connect(m_refreshButton, &QPushButton::clicked, this, &KcCenterNetWorkWgt::slotBtnClicked);

    column->addSpacing(int(145 * s));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(int(40 * s));
    column->addWidget(textLabel(tr("ID_NETWORK_ERROR1"), int(28 * s), "#666666", 20 * s, page));
    column->addSpacing(int(12 * s));
    column->addWidget(m_refreshButton, 0, Qt::AlignHCenter);
    column->addSpacing(int(240 * s));
    return page;
}

QWidget* KcCenterNetWorkWgt::createLoadingPage()
{
    const double s = m_scale;
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // One side serves both label and movie, so each frame fills the label exactly.
    const int side = int(100 * s);
    auto* animation = new QLabel(page);
    animation->setFixedSize(side, side);
    m_movie = new QMovie(QLatin1String(KcCoursePageConstants::LoadingPicture), QByteArray(), this);
    m_movie->setCacheMode(QMovie::CacheNone);
    m_movie->setScaledSize(QSize(side, side));
    animation->setMovie(m_movie);

    column->addSpacing(int(176 * s));
    column->addWidget(animation, 0, Qt::AlignHCenter);
    column->addSpacing(int(20 * s));
    column->addWidget(textLabel(tr("ID_NETWORK_LOADING1"), int(28 * s), "#333333", 20 * s, page));
    column->addSpacing(int(10 * s));
    column->addWidget(textLabel(tr("ID_NETWORK_LOADING2"), int(22 * s), "#666666", 14 * s, page));
    // Takes the height left below the texts; at scale 1 that is 668 - (176 + 100 + 20 + 28 + 10 +
    // 22) = 312 pixels.
    column->addStretch();
    return page;
}

void KcCenterNetWorkWgt::slotBtnClicked()
{
    // Nothing is requested: the page area leaves this page when the network comes back.
    m_stack->setCurrentIndex(LoadingPageIndex);
    // Runs until stopLoading, even if the error page is shown again before that.
    m_movie->start();
}

void KcCenterNetWorkWgt::showErrorPage()
{
    m_stack->setCurrentIndex(ErrorPageIndex);
}

void KcCenterNetWorkWgt::stopLoading()
{
    m_movie->stop();
}

int KcCenterNetWorkWgt::currentIndex() const
{
    return m_stack->currentIndex();
}
