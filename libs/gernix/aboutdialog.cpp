/*
 * Builds a dialog with a heading line, two read-only rich-text panes and a close button. The
 * constructor first lets the Ui class create and name the widgets, then fills the panes with HTML
 * assembled from the constants below, and finally connects the button by its object name. The
 * heading can be replaced later through setAboutText(). Pressing the button hides the dialog and
 * schedules its deletion.
 */
#include "aboutdialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char* const PublisherName = "Tavrin Systems GmbH";
const char* const PublisherWeb = "https://www.tavrin.example";
const char* const PublisherMail = "service@tavrin.example";
const char* const PublisherStreet = "Lindenallee 12";
const char* const PublisherCity = "D-70565 Stuttgart";
const char* const PublisherCountry = "Germany";

QString contactBlock()
{
    // The three-argument arg() fills the markers in one pass, so a percent sign inside an inserted
    // text is not taken for a marker. %2 and %3 occur twice, as link target and as visible text.
    return QStringLiteral(
               "<p align=\"center\"><span style=\"font-size:12pt; font-weight:600;\">%1</span></p>"
               "<p align=\"center\"><span style=\"font-size:10pt;\"><a href=\"%2\">%2</a></span></p>"
               "<p align=\"center\"><span style=\"font-size:10pt;\"><a href=\"mailto:%3\">%3</a></span></p>")
        .arg(QLatin1String(PublisherName), QLatin1String(PublisherWeb), QLatin1String(PublisherMail));
}

QString qtNotice()
{
    // Markers follow argument order, not position in the text: %2, the mail address, appears
    // before %1. Inserting a new argument in the middle shifts the later numbers.
    return QStringLiteral(
               "<div style=\"font-size:12pt;\" align=\"justify\">"
               "<p align=\"justify\">This programm uses the Qt Framework SDK which is licenced under GNU "
               "LGPL 3. The complete licence can be found in the folder LICENCE in the installed "
               "programm folder.</p>"
               "<p align=\"justify\">On request, the source code of the Qt components used is available "
               "from us by e-mail to <a href=\"mailto:%2\">%2</a> or in writing to:</p>"
               "<p><b>%1</b><br/><b>%3</b><br/><b>%4</b><br/><b>%5</b></p>"
               "<p></p>"
               "<p align=\"justify\"> For more Information about Qt please see &quot;About Qt&quot;.</p>"
               "</div>")
        .arg(QLatin1String(PublisherName), QLatin1String(PublisherMail),
             QLatin1String(PublisherStreet), QLatin1String(PublisherCity),
             QLatin1String(PublisherCountry));
}

} // namespace

namespace Ui {

// Holds plain pointers to the widgets. The dialog owns them as their Qt parent, so deleting this
// object frees none of them.
class AboutDialog
{
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    QTextEdit* mainText = nullptr;
    QTextEdit* QtText = nullptr;
    QPushButton* pushButton = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("AboutDialog"));
        dialog->resize(459, 574);
        horizontalLayout = new QHBoxLayout(dialog);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // Created without a parent; addLayout() below hands it to the outer layout, which then
        // owns it.
        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(label);

        mainText = new QTextEdit(dialog);
        mainText->setObjectName(QStringLiteral("mainText"));
        mainText->setReadOnly(true);
        QFont mainFont = mainText->font();
        mainFont.setPointSize(12);
        mainText->setFont(mainFont);
        verticalLayout->addWidget(mainText);

        QtText = new QTextEdit(dialog);
        QtText->setObjectName(QStringLiteral("QtText"));
        QtText->setReadOnly(true);
        QFont qtFont(QStringLiteral("DejaVu Sans Mono"));
        qtFont.setPointSize(11);
        QtText->setFont(qtFont);
        verticalLayout->addWidget(QtText);

        pushButton = new QPushButton(dialog);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        verticalLayout->addWidget(pushButton);

        horizontalLayout->addLayout(verticalLayout);
        // Must follow the creation of the widgets, because it dereferences the label and the
        // button.
        retranslateUi(dialog);
    }

    // Sets the fixed texts only. Calling it again would put the default heading back over one
    // given to setAboutText(); the two panes keep their content.
    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("AboutDialog", "About"));
        label->setText(QCoreApplication::translate("AboutDialog", "About ..."));
        pushButton->setText(QCoreApplication::translate("AboutDialog", "Close"));
    }
};

} // namespace Ui

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    ui->mainText->setHtml(contactBlock());
    ui->QtText->setHtml(qtNotice());
    // Connects the clicked() signal of the child named "pushButton" to on_pushButton_clicked(). It
    // has to run after setupUi() has assigned the object names, and renaming either side breaks
    // the connection.
    QMetaObject::connectSlotsByName(this);
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

void AboutDialog::setAboutText(QString text)
{
    ui->label->setText(text);
}

void AboutDialog::on_pushButton_clicked()
{
    hide();
    // Deletion waits for the event loop, since the button is still emitting its signal here. The
    // dialog must therefore be created with new and not be used by the caller after the click.
    deleteLater();
}
