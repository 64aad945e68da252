/*
 * Adjusts a base style by taking over a few elements and handing the rest to QProxyStyle. A second
 * style, created by name, draws the branch and tab close indicators when it exists. Some dock
 * widget parts are left unpainted, while splitter grips, empty header areas and tool box tabs are
 * painted here directly. Tool buttons are put together from panel, focus frame, label and arrow,
 * each requested through proxy() so that an outer proxy style can still override them.
 */
#include "tavrinappstyle.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

namespace {

// Item data role whose bit 4 centres an item view's check indicator.
constexpr int itemLayoutRole = Qt::UserRole + 250;

// Mixes percent parts of a with the remainder of b and keeps a's alpha. Integer division truncates
// both products separately: red 200 and 100 at 60 give 120 + 40 = 160, but 101 with 101 gives 60 +
// 40 = 100.
QColor blend(const QColor &a, const QColor &b, int percent)
{
    QColor result = a;
    result.setRed(a.red() * percent / 100 + b.red() * (100 - percent) / 100);
    result.setGreen(a.green() * percent / 100 + b.green() * (100 - percent) / 100);
    result.setBlue(a.blue() * percent / 100 + b.blue() * (100 - percent) / 100);
    return result;
}

void fillInclusive(QPainter *painter, int x1, int y1, int x2, int y2, const QColor &color)
{
    // A QRect made from two points includes both corners, so (0,0) to (1,1) fills 2 by 2 pixels.
    painter->fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), color);
}

void drawHeaderEmptyArea(const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    const QRect r = option->rect;
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    QLinearGradient gradient(x1, y1, x1, y2);
    const QBrush windowBrush = option->palette.window();
    if (windowBrush.gradient()) {
        // Just the colour stops are taken over; the direction stays top to bottom across this
        // rectangle.
        gradient.setStops(windowBrush.gradient()->stops());
    } else {
        const QColor stop = option->palette.button().color();
        const QColor start = stop.lighter(104);
        gradient.setColorAt(0, start);
        // Two stops almost at the same position make a visible edge halfway down, where the share
        // of the lighter colour drops from 60 to 40 percent. From 0.92 on the colour stays flat.
        gradient.setColorAt(0.5, blend(start, stop, 60));
        gradient.setColorAt(0.501, blend(start, stop, 40));
        gradient.setColorAt(0.92, stop);
        gradient.setColorAt(1, stop);
    }
    painter->save();
    painter->fillRect(r, gradient);
    const QColor faint(0, 0, 0, 40);
    const QColor strong(0, 0, 0, 80);
    auto *header = qobject_cast<const QHeaderView *>(widget);
    // A vertical header gets its strong line at the right edge. Everything else, including a null
    // widget or one that is no header, gets it at the bottom.
    if (header && header->orientation() == Qt::Vertical) {
        painter->setPen(faint);
        painter->drawLine(x1 - 1, y1 - 1, x2 - 1, y1 - 1);
        painter->setPen(strong);
        painter->drawLine(x2, y1, x2, y2);
    } else {
        painter->setPen(faint);
        painter->drawLine(x1 - 1, y1 - 1, x1 - 1, y2 - 1);
        painter->setPen(strong);
        painter->drawLine(x1, y2, x2, y2);
    }
    painter->restore();
}

void drawSplitterGrips(const QStyleOption *option, QPainter *painter)
{
    const QRect r = option->rect;
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    // QRect::right() is left() + width() - 1, so a rectangle one pixel wide or high is skipped
    // too.
    if (x2 - x1 <= 0 || y2 - y1 <= 0)
        return;
    const int cx = (x1 + x2) / 2;
    const int cy = (y1 + y2) / 2;
    const QColor white = TavrinAppStyle::lightShade();
    const QColor black = TavrinAppStyle::darkShade();
    // Makes nine marks, 8 pixels apart, around the centre: with cy at 100 they start at y 68, 76
    // and so on up to 132.
    for (int offset = -32; offset <= 32; offset += 8) {
        if (option->state & QStyle::State_Horizontal) {
            const int y = cy + offset;
            // White must come first: the black fill covers its upper left part and leaves a light
            // edge at the right and bottom.
            fillInclusive(painter, cx + 1, y, cx + 2, y + 2, white);
            fillInclusive(painter, cx + 1, y, cx + 1, y + 1, black);
        } else {
            const int x = cx + offset;
            fillInclusive(painter, x, cy - 1, x + 2, cy, white);
            fillInclusive(painter, x, cy + 1, x + 1, cy + 1, black);
        }
    }
}

} // namespace

// QStyleFactory::create returns null for an unknown name, so namedStyle is tested before it is
// used for drawing or naming. The created style belongs to the caller and is deleted in the
// destructor, whereas QProxyStyle takes ownership of baseStyle.
TavrinAppStyle::TavrinAppStyle(QStyle *baseStyle, const QString &styleName)
    : QProxyStyle(baseStyle)
    , namedStyle(QStyleFactory::create(styleName))
{
}

TavrinAppStyle::~TavrinAppStyle()
{
    delete namedStyle.data();
}

QString TavrinAppStyle::getDefaultStyleName() const
{
    return namedStyle ? namedStyle->objectName() : QString();
}

QColor TavrinAppStyle::lightShade()
{
    return QColor(255, 255, 255);
}

QColor TavrinAppStyle::darkShade()
{
    return QColor(0, 0, 0);
}

int TavrinAppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    // Zero makes combo boxes open a drop-down list instead of a menu-like popup over the current
    // item.
    if (hint == SH_ComboBox_Popup)
        return 0;
    // Widgets opt in through the dynamic property; their tooltips then appear without the usual
    // delay.
    if (hint == SH_ToolTip_WakeUpDelay && widget && widget->property("fastTooltip").toBool())
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void TavrinAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorBranch:
    case PE_IndicatorTabClose:
        if (namedStyle)
            namedStyle->drawPrimitive(element, option, painter, widget);
        else
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    // Returning without drawing leaves dock widgets without a frame.
    case PE_FrameDockWidget:
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void TavrinAppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    switch (element) {
    // Neither background nor text of the dock title is painted.
    case CE_DockWidgetTitle:
        return;
    case CE_ToolBoxTabShape: {
        const QBrush fill = option->palette.button();
        // A pressed or switched-on tab gets the sunken look, others the raised one.
        qDrawShadePanel(painter, option->rect, option->palette,
                        option->state & (State_Sunken | State_On), 1, &fill);
        return;
    }
    case CE_Splitter:
        drawSplitterGrips(option, painter);
        return;
    case CE_HeaderEmptyArea:
        drawHeaderEmptyArea(option, painter, widget);
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

QRect TavrinAppStyle::subElementRect(SubElement element, const QStyleOption *option,
                                     const QWidget *widget) const
{
    QRect rect = QProxyStyle::subElementRect(element, option, widget);
    if (element != SE_ItemViewItemCheckIndicator && element != SE_ItemViewItemFocusRect)
        return rect;
    const auto *itemOption = qstyleoption_cast<const QStyleOptionViewItem *>(option);
    // The index can be read just from version 4 of the option on, and an invalid index has no
    // model to ask for the role.
    if (!itemOption || itemOption->version < 4 || !itemOption->index.model())
        return rect;
    const QVariant layout = itemOption->index.data(itemLayoutRole);
    // The value is tested as a mask, so 6 turns the special layout on and 3 doesn't.
    if (layout.isNull() || !(layout.toUInt() & 4))
        return rect;
    if (element == SE_ItemViewItemCheckIndicator) {
        // Moving keeps the indicator's size: an item at x 100 with width 60 puts a 16 pixel
        // indicator at 100 + 30 - 8 = 122.
        rect.moveLeft(option->rect.left() + option->rect.width() / 2 - rect.width() / 2);
    } else {
        // Only the left edge moves, so a focus rectangle from x 20 to 79 grows from 60 to 80
        // pixels.
        rect.setLeft(0);
    }
    return rect;
}

void TavrinAppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                        QPainter *painter, const QWidget *widget) const
{
    const auto *toolOption = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    if (control != CC_ToolButton || !toolOption) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QStyle *style = proxy();
    const QRect button = style->subControlRect(CC_ToolButton, toolOption, SC_ToolButton, widget);
    const QRect menuArea = style->subControlRect(CC_ToolButton, toolOption, SC_ToolButtonMenu, widget);

    State buttonState = toolOption->state & ~State_Sunken;
    // An auto-raise button counts as raised only while it is enabled and under the mouse.
    // Otherwise it stays flat, and the panel below is skipped unless the button is pressed or on.
    if ((toolOption->state & State_AutoRaise)
        && !((toolOption->state & State_MouseOver) && (toolOption->state & State_Enabled)))
        buttonState &= ~State_Raised;
    State menuState = buttonState;
    // A press anywhere sinks the menu part, but the button part sinks only if it is itself the
    // active subcontrol. Pressing the arrow therefore leaves the main part up.
    if (toolOption->state & State_Sunken) {
        menuState |= State_Sunken;
        if (toolOption->activeSubControls & SC_ToolButton)
            buttonState |= State_Sunken;
    }

    if ((toolOption->subControls & SC_ToolButton) && (buttonState & (State_Sunken | State_On | State_Raised))) {
        QStyleOption panel = *toolOption;
        panel.rect = button;
        panel.state = buttonState;
        style->drawPrimitive(PE_PanelButtonTool, &panel, painter, widget);
    }

    if (toolOption->state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*toolOption);
        focus.rect.adjust(3, 3, -3, -3);
        // In split mode the focus frame ends before the menu part.
        if (toolOption->features & QStyleOptionToolButton::MenuButtonPopup)
            focus.rect.adjust(0, 0, -style->pixelMetric(PM_MenuButtonIndicator, toolOption, widget), 0);
        style->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }

    // The label needs the full tool button option with its icon and text, unlike the panel, which
    // gets by with the base option.
    QStyleOptionToolButton label = *toolOption;
    label.state = buttonState;
    const int frame = style->pixelMetric(PM_DefaultFrameWidth, toolOption, widget);
    label.rect = button.adjusted(frame, frame, -frame, -frame);
    style->drawControl(CE_ToolButtonLabel, &label, painter, widget);

    if (toolOption->subControls & SC_ToolButtonMenu) {
        QStyleOption menu = *toolOption;
        menu.state = menuState;
        const int right = toolOption->rect.width() - 1;
        // Both corners count, so the area is one pixel wider than menuArea: with a button 100 wide
        // and a menu area of 16 it runs from x 83 to 99, which is 17 pixels.
        menu.rect = QRect(QPoint(right - menuArea.width(), menuArea.top()), QPoint(right, menuArea.bottom()));
        if (menuState & (State_Sunken | State_On | State_Raised))
            style->drawPrimitive(PE_IndicatorButtonDropDown, &menu, painter, widget);
        style->drawPrimitive(PE_IndicatorArrowDown, &menu, painter, widget);
    } else if (toolOption->features & QStyleOptionToolButton::HasMenu) {
        const int mbi = style->pixelMetric(PM_MenuButtonIndicator, toolOption, widget);
        const QRect r = toolOption->rect;
        QStyleOptionToolButton arrow = *toolOption;
        // A button whose menu has no part of its own gets a small arrow in the lower right corner,
        // mbi - 6 pixels in size. With mbi 12 and a right edge at 99 it spans x 92 to 97.
        arrow.rect = QRect(QPoint(r.right() + 5 - mbi, r.bottom() + 5 - mbi), QPoint(r.right() - 2, r.bottom() - 2));
        style->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }
}
