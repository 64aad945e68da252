/*
 * Shows an HTML file in a text browser and opens PDF manuals through the desktop's own handler.
 * setFile loads the page within which setTopic later scrolls, so the file has to be set before a
 * topic can be found. A PDF is reached in two ways: the topic "Manual" opens the one below the
 * application's folder, while showManual opens the path stored by setManualFile. The button only
 * hides the dialog, so the loaded page is still there for the next topic.
 */
#include "helpviewerdialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#ifndef ZVX_MANUAL_NUMBER
// A build can define its own number. It must be a string literal, as QStringLiteral takes it; this
// default leads to manual_00100_de.pdf.
#define ZVX_MANUAL_NUMBER "00100"
#endif

namespace Ui {

class HelpViewerDialog
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QTextBrowser* textBrowser = nullptr;
    QPushButton* pushButton = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("HelpViewerDialog"));
        dialog->resize(691, 570);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        textBrowser = new QTextBrowser(dialog);
        textBrowser->setObjectName(QStringLiteral("textBrowser"));
        verticalLayout->addWidget(textBrowser);
        pushButton = new QPushButton(dialog);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        verticalLayout->addWidget(pushButton);
        retranslateUi(dialog);
        // Finds on_pushButton_clicked through the object name pushButton, which must be set by
        // now.
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("HelpViewerDialog", "Merivon - Help"));
        pushButton->setText(QCoreApplication::translate("HelpViewerDialog", "Close"));
    }
};

} // namespace Ui

HelpViewerDialog::HelpViewerDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::HelpViewerDialog)
{
    ui->setupUi(this);
}

HelpViewerDialog::~HelpViewerDialog()
{
    delete ui;
}

bool HelpViewerDialog::setFile(const QString& path)
{
    // A missing file leaves the page shown before in place.
    if (!QFile::exists(path))
        return false;
    ui->textBrowser->setSource(QUrl(QStringLiteral("file:") + path));
    return true;
}

void HelpViewerDialog::setTitle(const QString& title)
{
    setWindowTitle(title);
}

void HelpViewerDialog::setTopic(const QString& topic)
{
    // The comparison is case-sensitive. Any other topic shows the dialog, even when the page has
    // no such anchor.
    if (topic != QLatin1String("Manual")) {
        ui->textBrowser->scrollToAnchor(topic);
        show();
        return;
    }
    // The manual topic always opens the German PDF manual. fromLocalFile
    // gives the right file URL for drive-letter and for root-based paths.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath()
                                                  + QStringLiteral("/doc/manual_")
                                                  + QStringLiteral(ZVX_MANUAL_NUMBER)
                                                  + QStringLiteral("_de.pdf")));
}

void HelpViewerDialog::setManualFile(const QString& path)
{
    mManualFile = path;
}

bool HelpViewerDialog::showManual()
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(mManualFile));
}

void HelpViewerDialog::on_pushButton_clicked()
{
    hide();
}
