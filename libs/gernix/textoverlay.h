#ifndef TEXTOVERLAY_H
#define TEXTOVERLAY_H

#include "gernix_global.h"

#include <QRect>
#include <QSize>
#include <QWidget>

// A transparent widget that paints one text, faintly, as large as fits into
// an area of its parent; mouse clicks pass through to the widgets below.
class GERNIX_EXPORT TextOverlay : public QWidget
{
    Q_OBJECT

public:
    TextOverlay(const QString &text, QWidget *parent = nullptr);

    void setCoords(const QPoint &topLeft, const QPoint &bottomRight);
    void calcNewTextSize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString text;
    QRect textArea;
    QSize lastSize;
};

#endif // TEXTOVERLAY_H
