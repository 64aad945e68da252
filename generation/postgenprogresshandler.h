#ifndef POSTGENPROGRESSHANDLER_H
#define POSTGENPROGRESSHANDLER_H

#include <QObject>
#include <QString>

class QWidget;

// Progress sink of the post-generation step. Every operation of this base
// does nothing; the desktop program overrides them over its progress
// dialog. The console program passes no sink at all.
class PostGenProgressHandler : public QObject
{
    Q_OBJECT

public:
    explicit PostGenProgressHandler(QObject *parent = nullptr);

    virtual void show();
    virtual void setLabelText(QString text);
    virtual void setCancelButtonText(QString text);
    virtual void adjustSize();
    virtual void hide();
    virtual int showMessageBox(QWidget *parent, QString title, QString text, QString details);
    // Whether a post-generation command stored in the project may run; the
    // command line is shown in full. Without a user to ask, yes.
    virtual bool confirmProjectCommand(QString commandLine);

signals:
    void cancelProcess();

public slots:
    void cancelProcessTriggered();
};

#endif // POSTGENPROGRESSHANDLER_H
