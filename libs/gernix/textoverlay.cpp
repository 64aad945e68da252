/*
 * Paints a text in the largest of a row of font sizes that fits the area given to setCoords.
 * resizeEvent has the size chosen again, and paintEvent uses the font stored in the widget.
 * setCoords itself only stores the area, so the new size appears after the next calcNewTextSize.
 */
#include "textoverlay.h"

#include <QPainter>
#include <QResizeEvent>

namespace {
const int startPointSize = 400;
const int pointSizeStep = 30;
const int resizeThreshold = 30;
} // namespace

TextOverlay::TextOverlay(const QString &overlayText, QWidget *parent)
    : QWidget(parent)
    , text(overlayText)
    , textArea()
    , lastSize(0, 0)
{
    setPalette(QPalette(Qt::transparent));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextOverlay::setCoords(const QPoint &topLeft, const QPoint &bottomRight)
{
    textArea = QRect(topLeft, bottomRight);
}

void TextOverlay::calcNewTextSize()
{
    setFont(QFont(QStringLiteral("Arial"), startPointSize));
    QFont fitted = font();
    // The sizes tried are 400, 370 and so on down to 40 and 10. At 10 the loop ends even if the
    // text is still too large, since another step would go below zero.
    for (;;) {
        const QFontMetrics metrics(fitted);
        const bool tooWide = metrics.horizontalAdvance(text) > textArea.right() - textArea.left();
        const bool tooHigh = metrics.height() > textArea.bottom() - textArea.top();
        if (!(tooWide || tooHigh) || fitted.pointSize() <= pointSizeStep)
            break;
        fitted.setPointSize(fitted.pointSize() - pointSizeStep);
    }
    setFont(fitted);
}

void TextOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 0, 10));
    painter.setFont(font());
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignVCenter, text);
}

void TextOverlay::resizeEvent(QResizeEvent *event)
{
    const QSize size = event->size();
    // Compared with the size at the last fitting, so small changes add up: two widenings of 20
    // pixels make 40 and trigger a new fit.
    if (qAbs(size.width() - lastSize.width()) > resizeThreshold
        || qAbs(size.height() - lastSize.height()) > resizeThreshold) {
        lastSize = size;
        calcNewTextSize();
    }
}
