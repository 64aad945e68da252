#ifndef GENERATOROUTPUTFORM_H
#define GENERATOROUTPUTFORM_H

#include <QMap>
#include <QString>
#include <QWidget>

class QTextBrowser;
class QUrl;
class QVBoxLayout;

// The "Generator Output" page: the messages of generation runs, each with
// its date and time, the messages of the model check indented, references
// to objects and sub-objects linked to the object dictionary and a few
// setting names linked to the settings search.
class GeneratorOutputForm : public QWidget
{
    Q_OBJECT

public:
    explicit GeneratorOutputForm(QWidget *parent = nullptr);
    ~GeneratorOutputForm() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // One message unchanged, without time stamp and links.
    void appendLoggingPassTime(QString text);
    // The plain text of the paragraphs from the given one on; the number of
    // paragraphs tells where the next message will start.
    QString getLoggingFrom(int paragraph) const;
    int paragraphCount() const;

signals:
    void gotoObject(quint8 line, quint16 index);
    void goToSubobj(quint8 line, quint16 index, quint8 subindex);
    void searchRequest(QString searchString);

public slots:
    void clearLogging();
    void appendLogging(QString loggingString);
    QString getLogging();

private slots:
    void handleGotoRequest();
    void on_tbLogging_customContextMenuRequested(const QPoint &pos);
    void on_tbLogging_anchorClicked(const QUrl &url);

private:
    void fillStringLinkMap();
    int checkForLineChange(QString text, bool &changed);
    quint8 getTextIndentation(QString text);
    void setBlockIndenation(quint8 indentation);
    void addLinksToLoggingString(QString &text);

    QVBoxLayout *verticalLayout = nullptr;
    QTextBrowser *tbLogging = nullptr;
    QMap<QString, QString> mStringLinkMap;
    // The line whose model check the latest messages belong to; -1 after a
    // banner without a readable number. Lines go up to 239.
    int mCurrentLine = 0;
    bool mInModelCheck = false;
};

#endif // GENERATOROUTPUTFORM_H
