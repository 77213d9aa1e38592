#pragma once

#include "kccontrolleraction_global.h"
#include "kcwhiteboardactionbase.h"

#include <QColor>

class IKcFrameStrokeController;

namespace ControllerAction {

// The settings of the frame's text and handwriting-to-text tool; they reach the text
// controller, as the PropertyInfo map, only when the action is triggered.
class KCCONTROLLERACTION_EXPORT KcTextParaCenterStrokeAction : public KcBaseCustomAction
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(bool Bold READ bold WRITE setBold)
    Q_PROPERTY(bool UnderLine READ underLine WRITE setUnderLine)
    Q_PROPERTY(bool Italic READ italic WRITE setItalic)
    Q_PROPERTY(QString Align READ align WRITE setAlign)
    Q_PROPERTY(int HWPixelSize READ pixelSize WRITE setHWPixelSize)
    Q_PROPERTY(QString HWTime READ time WRITE setHWTime)
    Q_PROPERTY(QString Font READ font WRITE setFont)
    Q_PROPERTY(QString Lang READ lang WRITE setLang)

public:
    // controller may be null: the action then never reaches the frame.
    KcTextParaCenterStrokeAction(IKcFrameStrokeController* controller, QObject* parent);

    QColor color() const { return m_color; }
    bool bold() const { return m_bold; }
    bool underLine() const { return m_underLine; }
    bool italic() const { return m_italic; }
    QString align() const { return m_align; }
    int pixelSize() const { return m_pixelSize; }
    QString time() const { return m_time; }
    QString font() const { return m_font; }
    QString lang() const { return m_lang; }
    void setColor(const QColor& color);
    void setBold(bool bold);
    void setUnderLine(bool underLine);
    void setItalic(bool italic);
    void setAlign(const QString& align);
    void setHWPixelSize(int size);
    void setHWTime(const QString& time);
    void setFont(const QString& font);
    void setLang(const QString& lang);

    // Also hands the canvas to the text controller.
    void setCanvas(IKcCanvas* canvas) override;
    // Keeps info whole; of its members only a top-level "Color" changes a value.
    void setPropertyInfo(const QJsonObject& info) override;
    QJsonObject propertyInfo() override;
    void triggerAction(const QJsonObject& info) override;
    using KcBaseCustomAction::triggerAction;

signals:
    // Declared for the frame's hosts; the action itself never emits it.
    void signalLangPropertyChang(QString sLang);

private slots:
    void slotTriggered(bool checked);

private:
    void store(const char* key, const QJsonValue& value);

    IKcFrameStrokeController* m_controller = nullptr;
    QColor m_color;
    bool m_bold = false;
    bool m_underLine = false;
    bool m_italic = false;
    QString m_align;
    int m_pixelSize = 0;
    QString m_time;
    QString m_font;
    QString m_lang;
};

} // namespace ControllerAction
