#ifndef TIPOFTHEDAY_H
#define TIPOFTHEDAY_H

#include "gernix_global.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

class QFile;
class QMovie;

namespace Ui {
class TipOfTheDay;
}

// Tip-of-the-day dialog. Tips come from a text file with one tip a line:
// the tip text (rich text allowed), a semicolon and the name of its picture
// under ":/totd/totd/". Closing reports the tip shown last and whether tips
// are to be shown at start-up; the owner keeps those values.
class GERNIX_EXPORT TipOfTheDay : public QDialog
{
    Q_OBJECT

public:
    TipOfTheDay(QString tipFile, bool showTips, quint8 lastTip, QWidget* parent = nullptr);
    ~TipOfTheDay() override;

    bool parseTipFile();
    void showNewTip(quint8 index);

signals:
    void newTipValues(quint8 lastTip, bool showTips);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_btnClose_clicked();
    void on_btnNext_clicked();
    void on_btnPrev_clicked();

private:
    Ui::TipOfTheDay* ui;
    quint8 mCurrentTip;
    QPointer<QFile> mTipFile;
    QList<QPair<QString, QString>> mTips;
    QPointer<QMovie> mMovie;
};

#endif // TIPOFTHEDAY_H
