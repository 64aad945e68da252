#ifndef HELPVIEWERDIALOG_H
#define HELPVIEWERDIALOG_H

#include "gernix_global.h"

#include <QDialog>
#include <QString>

namespace Ui {
class HelpViewerDialog;
}

// A dialog that shows one HTML help file and jumps to its named anchors
// (topics); the topic "Manual" opens the PDF manual instead.
class GERNIX_EXPORT HelpViewerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HelpViewerDialog(QWidget* parent = nullptr);
    ~HelpViewerDialog() override;

    // Shows the file when it exists; the result tells whether it does.
    bool setFile(const QString& path);
    void setTitle(const QString& title);
    // Scrolls to the anchor named topic and shows the dialog.
    void setTopic(const QString& topic);
    void setManualFile(const QString& path);
    bool showManual();

private slots:
    void on_pushButton_clicked();

private:
    Ui::HelpViewerDialog* ui;
    QString mManualFile;
};

#endif // HELPVIEWERDIALOG_H
