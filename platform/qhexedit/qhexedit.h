#ifndef QHEXEDIT_H
#define QHEXEDIT_H

#include <QByteArray>
#include <QWidget>

// A small hex viewer: shows its byte array as offset, hexadecimal bytes and
// their printable characters, sixteen bytes a line. The contents are the
// property "data", which callers read and write (the widget-state saver
// stores it).
class QHexEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QByteArray data READ data WRITE setData NOTIFY dataChanged)

public:
    explicit QHexEdit(QWidget *parent = nullptr);

    QByteArray data() const;
    void setData(const QByteArray &data);

    QSize sizeHint() const override;

signals:
    void dataChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QByteArray bytes;
};

#endif // QHEXEDIT_H
