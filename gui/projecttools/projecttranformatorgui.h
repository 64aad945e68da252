#ifndef PROJECTTRANFORMATORGUI_H
#define PROJECTTRANFORMATORGUI_H

// The window of the project transformer: the configuration file, the master
// project and the output project with their file choosers, a Start button,
// a status line and the log of per-object messages. The three paths are
// kept in the user settings when the window is destroyed.

#include <QMainWindow>
#include <QPointer>

class ProjectTransformer;
class Ui_ProjectTranformatorGui;

class ProjectTranformatorGui : public QMainWindow
{
    Q_OBJECT

public:
    explicit ProjectTranformatorGui(QWidget *parent = nullptr);
    ~ProjectTranformatorGui() override;

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_btnConfig_clicked();
    void on_btnMaster_clicked();
    void on_btnOutput_clicked();
    void on_btnStart_clicked();
    void newTransformerError(QString message);

private:
    void loadSettings();
    void saveSettings();

    Ui_ProjectTranformatorGui *ui;
    // Made on the first Start and kept for the later ones.
    QPointer<ProjectTransformer> transformer;
};

#endif // PROJECTTRANFORMATORGUI_H
