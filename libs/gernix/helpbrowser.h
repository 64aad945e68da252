#ifndef HELPBROWSER_H
#define HELPBROWSER_H

#include <QTextBrowser>

class QHelpEngine;

// A text browser that takes "qthelp" pages from a help collection and every
// other resource from the usual places.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpBrowser(QHelpEngine* helpEngine, QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHelpEngine* mHelpEngine; // not owned
};

#endif // HELPBROWSER_H
