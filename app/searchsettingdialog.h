#ifndef SEARCHSETTINGDIALOG_H
#define SEARCHSETTINGDIALOG_H

#include <QDialog>
#include <QList>
#include <QPointer>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolBox;
class QVBoxLayout;

// "Search configuration": finds the labels, check boxes, push buttons,
// group boxes and tables of one area whose text contains the search text,
// and shows the hits one after another, bringing their pages forward.
class SearchSettingDialog : public QDialog
{
    Q_OBJECT

public:
    SearchSettingDialog(QWidget *searchArea, QWidget *parent = nullptr);
    ~SearchSettingDialog() override;

    // Starts a new search for text (also for the text of the last one).
    void searchDirectly(QString text);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_btnSearchNext_clicked();

private:
    void searchChildWidget(QWidget *area, const QString &text);
    void cleanUpFoundWidget();
    void goToNextWidget();
    bool makeWidgetVisible(QWidget *widget);
    bool checkCouldWidgetShown(QWidget *widget);
    bool checkCorrespondingToolbox(QToolBox *toolBox, QWidget *widget);
    bool checkCorrespondingTabWidget(QTabWidget *tabWidget, QWidget *widget);
    bool setCorrespondingToolboxActive(QToolBox *toolBox, QWidget *widget);
    bool setCorrespondingTabActive(QTabWidget *tabWidget, QWidget *widget);
    void handleTableWidget(QTableWidget *table);
    void resetTableItems();
    void clearHighlights();

    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *lblSearchString = nullptr;
    QLineEdit *edtSearchText = nullptr;
    QLabel *lblInfo = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *btnSearchNext = nullptr;

    QList<QTableWidgetItem *> highlightedItems;
    QString lastSearchText;
    QList<QPointer<QWidget>> foundWidgets;
    QWidget *searchArea = nullptr;
    quint16 nextHitIndex = 0;
    QPointer<QTableWidget> highlightedTable;
};

#endif // SEARCHSETTINGDIALOG_H
