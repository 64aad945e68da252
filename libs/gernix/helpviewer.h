#ifndef HELPVIEWER_H
#define HELPVIEWER_H

#include "gernix_global.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

class QHelpEngine;

namespace Ui {
class HelpViewer;
}

// A dialog over a compressed help collection: content, search and index tabs
// beside a browser that shows the chosen page.
class GERNIX_EXPORT HelpViewer : public QDialog
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    // Opens the help collection (.qhc), fills the tabs and builds the search index.
    void setHelpFile(QString collectionFile);

public slots:
    void searchRequest();
    void testSlot(const QUrl& name);

private slots:
    void on_btnClose_clicked();

private:
    Ui::HelpViewer* ui;
    QPointer<QHelpEngine> mHelpEngine;
};

#endif // HELPVIEWER_H
