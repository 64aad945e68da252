#ifndef LINEEDITS_H
#define LINEEDITS_H

#include "gernix_global.h"

#include <QLineEdit>
#include <QStringList>

// A line edit that carries a link and reports a left click with it.
class GERNIX_EXPORT ClickableLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ClickableLineEdit(QWidget *parent = nullptr);

    void setLinkText(const QString &toolTip, const QString &link);

public slots:
    void clear();

signals:
    void clicked(QString link);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString link;
    bool leftPressed = false;
};

// A line edit that takes one dropped local file whose suffix is accepted:
// its text becomes the file's absolute path and returnPressed is emitted.
class GERNIX_EXPORT CustomLineEdit : public QLineEdit
{
public:
    explicit CustomLineEdit(QWidget *parent = nullptr);

    void addAcceptedSuffix(const QString &suffix);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool acceptsFile(const QMimeData *data) const;

    QStringList acceptedSuffixes;
};

#endif // LINEEDITS_H
