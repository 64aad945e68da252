#ifndef TAVRINAPPSTYLE_H
#define TAVRINAPPSTYLE_H

#include "gernix_global.h"

#include <QPointer>
#include <QProxyStyle>

// Application-wide style: draws through its base style, with its own header
// empty areas, splitter grips, tool-box tabs and tool buttons, no dock-widget
// titles or frames, and the tree branches and tab close buttons of a second,
// named style.
class GERNIX_EXPORT TavrinAppStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TavrinAppStyle(QStyle *baseStyle, const QString &styleName);
    ~TavrinAppStyle() override;

    QString getDefaultStyleName() const;
    static QColor lightShade();
    static QColor darkShade();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    QPointer<QStyle> namedStyle;
};

#endif // TAVRINAPPSTYLE_H
