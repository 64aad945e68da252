#ifndef ABOUTDIALOG_H
#define ABOUTDIALOG_H

#include "gernix_global.h"

#include <QDialog>

namespace Ui {
class AboutDialog;
}

// The about box: one line set by the caller, the publisher's contact block
// and the notice about the Qt libraries.
class GERNIX_EXPORT AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    void setAboutText(QString text);

private slots:
    void on_pushButton_clicked();

private:
    Ui::AboutDialog* ui;
};

#endif // ABOUTDIALOG_H
