/*
 * Draws a byte array as a hex dump. setData stores the bytes and asks for a new layout and a
 * repaint; sizeHint and paintEvent then both work from bytesPerLine and the widget's font, so a
 * change to the line format has to be made in both.
 */
#include "qhexedit.h"

#include <QFontDatabase>
#include <QPainter>

namespace {
constexpr int bytesPerLine = 16;
}

QHexEdit::QHexEdit(QWidget *parent)
    : QWidget(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

QByteArray QHexEdit::data() const
{
    return bytes;
}

void QHexEdit::setData(const QByteArray &data)
{
    // Equal data stops here, so dataChanged is emitted only for a real change.
    if (data == bytes)
        return;
    bytes = data;
    updateGeometry();
    update();
    emit dataChanged();
}

QSize QHexEdit::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Rounds up: 17 bytes take 2 lines, and an empty array still gets one.
    const int lines = qMax(1, (bytes.size() + bytesPerLine - 1) / bytesPerLine);
    return QSize(metrics.horizontalAdvance(QLatin1Char('0')) * (10 + 3 * bytesPerLine + bytesPerLine + 2),
                 metrics.lineSpacing() * lines + 4);
}

void QHexEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.lineSpacing();
    for (int offset = 0, y = metrics.ascent() + 2; offset < bytes.size();
         offset += bytesPerLine, y += lineHeight) {
        if (y - lineHeight > height())
            break;
        const QByteArray chunk = bytes.mid(offset, bytesPerLine);
        QString line = QStringLiteral("%1  ").arg(offset, 8, 16, QLatin1Char('0'));
        for (int i = 0; i < bytesPerLine; ++i) {
            line += i < chunk.size()
                        ? QStringLiteral("%1 ").arg(quint8(chunk.at(i)), 2, 16, QLatin1Char('0'))
                        : QStringLiteral("   ");
        }
        line += QLatin1Char(' ');
        // Bytes from 0x80 up become dots whether char is signed (they are negative) or unsigned
        // (they exceed 0x7e).
        for (char c : chunk)
            line += (c >= 0x20 && c < 0x7f) ? QLatin1Char(c) : QLatin1Char('.');
        painter.drawText(2, y, line);
    }
}
