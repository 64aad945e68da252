/*
 * Shows tips from a text file one at a time, each with an optional still or animated picture. The
 * constructor builds the widgets, reads the file into mTips and moves one tip on from the index it
 * was given. The Next and Previous buttons work out an index with wrap-around and leave the
 * display to showNewTip, which also sets mCurrentTip. That index is what the Close button reports,
 * and it is used to redraw the tip after a language change.
 */
#include "tipoftheday.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
const QString ImagePrefix = QStringLiteral(":/totd/totd/");
constexpr int ImageHeight = 440;
// Tips are addressed by an 8-bit index.
constexpr int MaxTips = 256;
} // namespace

namespace Ui {

// Holds plain pointers to the widgets and layouts of the dialog. They belong to their Qt parents,
// so deleting this object frees none of them, and they stay null until setupUi has run.
class TipOfTheDay
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QPushButton* pushButton_4 = nullptr;
    QLabel* label = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QTextBrowser* textBrowser = nullptr;
    QLabel* imgLabel = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QCheckBox* checkBox = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnClose = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("TipOfTheDay"));
        dialog->resize(895, 534);
        dialog->setMinimumWidth(730);
        const QString white = QStringLiteral("background-color: rgb(255, 255, 255);");

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // Created without a parent; addLayout further down places it in the outer layout, which
        // then owns it.
        verticalLayout_4 = new QVBoxLayout();
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setContentsMargins(10, 10, 10, 10);

        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        pushButton_4 = new QPushButton(dialog);
        pushButton_4->setObjectName(QStringLiteral("pushButton_4"));
        pushButton_4->setFlat(true);
        pushButton_4->setIcon(QIcon(QStringLiteral(":/data/icons/questionmark.png")));
        pushButton_4->setIconSize(QSize(48, 48));
        pushButton_4->setStyleSheet(white);
        horizontalLayout_3->addWidget(pushButton_4);
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        QFont titleFont(QStringLiteral("Segoe UI"));
        titleFont.setPointSize(16);
        label->setFont(titleFont);
        horizontalLayout_3->addWidget(label);
        // The expanding spacer takes the spare width and keeps the icon button and title at the
        // left.
        horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_4->addLayout(horizontalLayout_3);

        scrollArea = new QScrollArea(dialog);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        scrollArea->setStyleSheet(white);
        scrollArea->setWidgetResizable(true);
        // Has no parent yet: setWidget below hands it to the scroll area, which then owns it.
        scrollAreaWidgetContents = new QWidget();
        scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
        verticalLayout_3 = new QVBoxLayout(scrollAreaWidgetContents);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        textBrowser = new QTextBrowser(scrollAreaWidgetContents);
        textBrowser->setObjectName(QStringLiteral("textBrowser"));
        QFont textFont(QStringLiteral("Segoe UI"));
        textFont.setPointSize(10);
        textBrowser->setFont(textFont);
        // A longer tip scrolls inside these 80 pixels, which leaves the rest of the area to the
        // picture.
        textBrowser->setMaximumHeight(80);
        textBrowser->setFrameShape(QFrame::NoFrame);
        textBrowser->setStyleSheet(white);
        verticalLayout_3->addWidget(textBrowser);
        imgLabel = new QLabel(scrollAreaWidgetContents);
        imgLabel->setObjectName(QStringLiteral("imgLabel"));
        imgLabel->setStyleSheet(white);
        imgLabel->setFrameShape(QFrame::NoFrame);
        imgLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        imgLabel->setMargin(10);
        verticalLayout_3->addWidget(imgLabel);
        scrollArea->setWidget(scrollAreaWidgetContents);
        verticalLayout_4->addWidget(scrollArea);
        verticalLayout->addLayout(verticalLayout_4);

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        checkBox = new QCheckBox(dialog);
        checkBox->setObjectName(QStringLiteral("checkBox"));
        horizontalLayout_2->addWidget(checkBox);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout_2);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        btnPrev = new QPushButton(dialog);
        btnPrev->setObjectName(QStringLiteral("btnPrev"));
        horizontalLayout->addWidget(btnPrev);
        btnNext = new QPushButton(dialog);
        btnNext->setObjectName(QStringLiteral("btnNext"));
        horizontalLayout->addWidget(btnNext);
        btnClose = new QPushButton(dialog);
        btnClose->setObjectName(QStringLiteral("btnClose"));
        horizontalLayout->addWidget(btnClose);
        verticalLayout->addLayout(horizontalLayout);

        retranslateUi(dialog);
        // Connects slots named on_<object name>_<signal>, such as on_btnNext_clicked, to the child
        // objects of that name. It must come after the object names are set, and renaming a button
        // or its slot on one side only breaks the connection without a compile error.
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        // This class is no QObject and has no tr() of its own, so the lambda looks the texts up
        // under a fixed translation context.
        const auto tr = [](const char* text) {
            return QCoreApplication::translate("TipOfTheDay", text);
        };
        dialog->setWindowTitle(tr("Tip of the day"));
        pushButton_4->setText(tr("Tip of the day"));
        label->setText(tr("Did you know ...?"));
        imgLabel->setText(tr("placeholdertext"));
        checkBox->setText(tr("Show Tips on Startup"));
        btnPrev->setText(tr("Previous Tip"));
        btnNext->setText(tr("Next Tip"));
        btnClose->setText(tr("Close"));
    }
};

} // namespace Ui

// lastTip is the tip seen last time, so the dialog opens with the one after it: with 10 tips, 4
// leads to tip 5 and 9 wraps round to tip 0. If the file cannot be opened, no tip is shown.
TipOfTheDay::TipOfTheDay(QString tipFile, bool showTips, quint8 lastTip, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::TipOfTheDay)
    , mCurrentTip(lastTip)
{
    ui->setupUi(this);
    mTipFile = new QFile(tipFile);
    ui->checkBox->setChecked(showTips);
    if (parseTipFile())
        on_btnNext_clicked();
    ui->textBrowser->document()->setDocumentMargin(10);
}

TipOfTheDay::~TipOfTheDay()
{
    // A QPointer does not own its object, and both the file and the movie are created without a
    // parent, so they are deleted by hand.
    delete mTipFile.data();
    delete mMovie.data();
    delete ui;
}

// Returns false only when the file cannot be opened, and the tips read earlier are then kept. A
// file without a usable line still gives true, with an empty list.
bool TipOfTheDay::parseTipFile()
{
    if (!mTipFile || !mTipFile->open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    mTips.clear();
    while (!mTipFile->atEnd()) {
        QByteArray line = mTipFile->readLine();
        // Whatever follows a NUL byte in a line is ignored.
        const int nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Blank lines take no index, so the numbering counts tips and not lines of the file.
        if (line.isEmpty())
            continue;
        const QString text = QString::fromLocal8Bit(line);
        if (mTips.size() == MaxTips)
            break; // further tips could not be addressed
        // "Some text; pic.png " gives the text "Some text" and the picture "pic.png", as
        // simplified() trims the spaces. Without a semicolon both fields hold the whole line, and
        // the picture is normally not found, so the tip appears without one.
        const QStringList parts = text.split(QLatin1Char(';'));
        mTips.append(qMakePair(parts.first(), parts.last().simplified()));
    }
    return true;
}

void TipOfTheDay::showNewTip(quint8 index)
{
    // Also reached with an empty list, where even index 0 is out of range; the dialog then closes
    // instead of reading past the end.
    if (index >= mTips.size()) {
        close();
        return;
    }
    mCurrentTip = index;
    ui->textBrowser->clear();
    ui->imgLabel->clear();
    const QPair<QString, QString>& tip = mTips.at(index);
    ui->textBrowser->append(tip.first);
    ui->textBrowser->adjustSize();

    const QString path = ImagePrefix + tip.second;
    // The prefix points into the Qt resources, which QFile::exists can look up like files. A tip
    // without a picture hides the label, so the one before it leaves no gap.
    if (tip.second.isEmpty() || !QFile::exists(path)) {
        ui->imgLabel->hide();
    } else {
        ui->imgLabel->show();
        // The comparison is case-sensitive: a name ending in "GIF" is shown as a still picture.
        if (tip.second.endsWith(QLatin1String("gif"))) {
            delete mMovie.data();
            // Loaded only for its height, which sizes the label before the movie has delivered a
            // frame.
            const QPixmap image(path);
            mMovie = new QMovie(path);
            ui->imgLabel->setMovie(mMovie);
            ui->imgLabel->resize(ui->imgLabel->width(), image.height());
            mMovie->start();
        } else {
            const QPixmap image(path);
            // Sets the height limit that the next test reads back from the label. A picture of 800
            // x 880 is scaled to 400 x 440, while one 300 high keeps its size and the label
            // shrinks to it.
            ui->imgLabel->resize(ui->imgLabel->width(), ImageHeight);
            if (image.height() > ui->imgLabel->height()) {
                ui->imgLabel->setPixmap(image.scaledToHeight(ui->imgLabel->height(),
                                                             Qt::SmoothTransformation));
            } else {
                ui->imgLabel->setPixmap(image);
                ui->imgLabel->resize(image.width(), image.height());
            }
        }
    }
    // Brings a long tip back to its first line, wherever the appending left the view.
    ui->textBrowser->verticalScrollBar()->setValue(0);
}

void TipOfTheDay::on_btnNext_clicked()
{
    // The sum is an int, so 255 + 1 is 256 and fails the test below, giving tip 0, rather than
    // overflowing in 8 bits.
    const int next = mCurrentTip + 1;
    showNewTip(next < mTips.size() ? quint8(next) : quint8(0));
}

void TipOfTheDay::on_btnPrev_clicked()
{
    // From tip 0 of 10 this goes to tip 9. With no tips, -1 becomes 255, which showNewTip rejects
    // by closing the dialog.
    showNewTip(mCurrentTip == 0 ? quint8(mTips.size() - 1) : quint8(mCurrentTip - 1));
}

void TipOfTheDay::on_btnClose_clicked()
{
    // The index goes out unchanged; given back as lastTip, it makes the next dialog start with the
    // following tip.
    emit newTipValues(mCurrentTip, ui->checkBox->isChecked());
    close();
}

// Qt sends LanguageChange when a translator is installed or removed; texts set from code have to
// be fetched again then.
void TipOfTheDay::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The picture label's text replaced the picture: show the tip again.
        if (mCurrentTip < mTips.size())
            showNewTip(mCurrentTip);
    }
}
