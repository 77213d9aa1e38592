/*
 * Builds a dialog with a title bar, an optional icon, a text and OK and Cancel buttons, and hands
 * it to the shadowed base class as its centre widget. The setters change the texts and the visible
 * buttons of widgets the constructor has already made. A button click first goes through
 * closeOrHide(), which closes or hides the dialog depending on m_deleteStyle, and then emits the
 * signal that carries the answer. The title bar's close button counts as Cancel.
 */
#include "kcbasedialog.h"

#include "kcwidgetscale.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char kOkStyle[] = "QPushButton{background-color:#2784FF;border-radius:%1px;border: 0px ;font-family:Microsoft YaHei;"
                        "font-size: %2px;color:#ffffff;text-align: center;}QPushButton:hover{background-color:#2F9BFF;}"
                        "QPushButton:pressed{background-color: #2089E9;}";
// QString::arg() fills the lowest-numbered marker first, so %0 takes the radius and %1 the font
// size, in the same order as %1 and %2 in kOkStyle.
const char kCancelStyle[] = "QPushButton{border:1px solid lightgray;background-color:#FFFFFF;border-radius: %0px;"
                            "font-size:%1px ;color:#999999;}QPushButton:hover{background-color:#DDDDDD;color:#999999;}"
                            "QPushButton#pushBtn:pressed{background-color:#CCCCCC;color:#999999;}";
// The button has no text, so these images are its whole look. The imageDir: prefix is a Qt search
// path and must be registered for them to be found.
const char kCloseStyle[] = "QPushButton{border:none;border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_NORMAL.png);}"
                           "QPushButton:hover{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_HOVER.png);}"
                           "QPushButton:pressed{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_PRESS.png);}";

} // namespace

KcBaseDialog::KcBaseDialog(QWidget* parent, double scale)
    : KcCustomDialogShadowEffect(parent, true)
    , m_dialogScale(scale)
{
    using KcWidgetScale::px;
    const double s = m_dialogScale;

    m_centerWidget = new QWidget(this);
    auto* column = new QVBoxLayout(m_centerWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleBar = new QWidget(m_centerWidget);
    titleBar->setObjectName(QStringLiteral("TitleWidget"));
    titleBar->setFixedHeight(px(32, s));
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(px(10, s), 0, 0, 0);
    titleRow->setSpacing(0);
    m_titleLabel = new QLabel(titleBar);
    m_titleLabel->setFixedHeight(px(32, s));
    m_titleLabel->setStyleSheet(QStringLiteral("color:#333333"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    auto* closeButton = new QPushButton(titleBar);
    closeButton->setFixedSize(px(38, s), px(32, s));
    closeButton->setStyleSheet(QString::fromLatin1(kCloseStyle));
    titleRow->addWidget(m_titleLabel);
    titleRow->addStretch();
    titleRow->addWidget(closeButton);

    auto* separator = new QLabel(m_centerWidget);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("border:none; border-bottom:1px solid lightgray"));

    auto* content = new QWidget(m_centerWidget);
    content->setObjectName(QStringLiteral("ContentWidget"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* contentRow = new QHBoxLayout(content);
    contentRow->setContentsMargins(px(20, s), px(15, s), px(16, s), 0);
    contentRow->setSpacing(px(8, s));
    auto* iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, px(4, s), 0, 0);
    iconColumn->setSpacing(0);
    m_iconLabel = new QLabel(content);
    // The label takes no room in the layout until setContentInfo() is given an image path.
    m_iconLabel->hide();
    iconColumn->addWidget(m_iconLabel);
    iconColumn->addStretch();
    auto* textColumn = new QVBoxLayout;
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(0);
    m_textView = new QTextEdit(content);
    m_textView->setReadOnly(true);
    // The mouse is over the viewport and not the QTextEdit itself, so the arrow has to be set
    // there to replace the text cursor.
    m_textView->viewport()->setCursor(Qt::ArrowCursor);
    m_textView->setTextInteractionFlags(Qt::NoTextInteraction);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view serves as a wrapping label, so text taller than the view gets no scroll bar.
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setText(QObject::tr("ID_DEVICE_LOGIN_INFO"));
    m_textView->setStyleSheet(QStringLiteral("border: none;color:#333333;font-size: %1px;")
                                      .arg(KcWidgetScale::styleNumber(14 * s)));
    textColumn->addWidget(m_textView);
    textColumn->addStretch();
    contentRow->addLayout(iconColumn);
    contentRow->addLayout(textColumn);

    auto* buttonBar = new QWidget(m_centerWidget);
    buttonBar->setObjectName(QStringLiteral("ContentWidget"));
    buttonBar->setFixedHeight(px(60, s));
    auto* buttonRow = new QHBoxLayout(buttonBar);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_okButton = new QPushButton(QObject::tr("ID_SETTING_OKBUTTOM"), buttonBar);
    m_okButton->setFixedSize(px(64, s), px(24, s));
    m_okButton->setStyleSheet(QString::fromLatin1(kOkStyle).arg(px(4, s)).arg(px(12, s)));
    m_cancelButton = new QPushButton(QObject::tr("ID_SETTING_CANCELBUTTON"), buttonBar);
    m_cancelButton->setFixedSize(px(64, s), px(24, s));
    m_cancelButton->setStyleSheet(QString::fromLatin1(kCancelStyle).arg(px(4, s)).arg(px(12, s)));
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton);
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addStretch();

    column->addWidget(titleBar);
    column->addWidget(separator);
    column->addWidget(content);
    column->addWidget(buttonBar);
    column->addStretch();

    connect(m_okButton, &QPushButton::clicked, this, &KcBaseDialog::slotOKBtnClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &KcBaseDialog::slotCancelBtnClicked);
    connect(closeButton, &QPushButton::clicked, this, &KcBaseDialog::slotCancelBtnClicked);

    setCenterWidget(m_centerWidget);
}

// Stretches the icon to a square of 22 design units without keeping its proportions, then leaves
// the texts to the other overload. That overload does not touch the icon, so one set earlier stays
// visible.
void KcBaseDialog::setContentInfo(QString iconPath, QString title, QString text)
{
    const int side = KcWidgetScale::px(22, m_dialogScale);
    m_iconLabel->setPixmap(QPixmap(iconPath).scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    m_iconLabel->show();
    setContentInfo(title, text);
}

void KcBaseDialog::setContentInfo(QString title, QString text)
{
    m_titleLabel->setText(title);
    // setText() detects the format, so a text that looks like HTML is shown as rich text.
    m_textView->setText(text);
}

void KcBaseDialog::setButtonText(QString okText, QString cancelText)
{
    m_okButton->setText(okText);
    m_cancelButton->setText(cancelText);
    // Brings the button back after setCancleBtnVisible(false).
    m_cancelButton->show();
}

void KcBaseDialog::setOkButtonText(QString text)
{
    m_okButton->setText(text);
}

// The button that remains is Cancel, so its click is reported by signalCancelClicked() and not by
// signalOKBtnClicked().
void KcBaseDialog::setSingleButton(QString text)
{
    m_cancelButton->setText(text);
    m_okButton->hide();
}

void KcBaseDialog::setCancleBtnVisible(bool visible)
{
    m_cancelButton->setVisible(visible);
}

void KcBaseDialog::setDeleteStyle(bool deleteStyle)
{
    setAttribute(Qt::WA_DeleteOnClose, true);
    m_deleteStyle = deleteStyle;
}

// close() deletes the dialog when WA_DeleteOnClose is set, while hide() keeps it for another
// showing.
void KcBaseDialog::closeOrHide()
{
    if (m_deleteStyle)
        close();
    else
        hide();
}

void KcBaseDialog::slotOKBtnClicked()
{
    // The dialog goes away before the signal, so a receiver that opens another window does not
    // find this one in front. The deletion after close() waits for the event loop, so the object
    // still exists for the emit.
    closeOrHide();
    emit signalOKBtnClicked();
}

void KcBaseDialog::slotCancelBtnClicked()
{
    closeOrHide();
    emit signalCancelClicked();
}

// Closes whatever m_deleteStyle says and emits neither answer signal itself.
void KcBaseDialog::slotCloseWindow()
{
    close();
}

void KcBaseDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape must not close the dialog: the caller waits for one of the two signals.
    if (event->key() == Qt::Key_Escape) {
        // Returning here keeps Escape from the base class, which still gets the other keys.
        event->ignore();
        return;
    }
    KcCustomDialogShadowEffect::keyPressEvent(event);
}
