/*
 * Builds a dialog with a tab widget beside a browser and fills both once a collection file is
 * given. The constructor creates only the empty frame; setHelpFile then creates the engine, takes
 * its content, search and index widgets as tabs and routes their link signals to the browser's
 * setSource. A search goes from the query widget through searchRequest to the search engine, and
 * its result widget leads back to the browser. The engine's data is set up last, when the widgets
 * and connections already exist.
 */
#include "helpviewer.h"

#include "helpbrowser.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Ui {

// The dialog's object tree and layouts own what these pointers name, so deleting this object frees
// no widget.
class HelpViewer
{
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QSplitter* splitter = nullptr;
    QTabWidget* tabWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* btnClose = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("HelpViewer"));
        dialog->resize(656, 498);
        verticalLayout_2 = new QVBoxLayout(dialog);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        splitter = new QSplitter(dialog);
        splitter->setObjectName(QStringLiteral("splitter"));
        splitter->setOrientation(Qt::Horizontal);
        tabWidget = new QTabWidget(splitter);
        tabWidget->setObjectName(QStringLiteral("tabWidget"));
        splitter->addWidget(tabWidget);
        // Stretch 1 gives the splitter the spare height, so the button row below keeps its own
        // height.
        verticalLayout->addWidget(splitter, 1);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);
        btnClose = new QPushButton(dialog);
        btnClose->setObjectName(QStringLiteral("btnClose"));
        btnClose->setFocusPolicy(Qt::NoFocus);
        horizontalLayout->addWidget(btnClose);
        verticalLayout->addLayout(horizontalLayout);
        verticalLayout_2->addLayout(verticalLayout);
        retranslateUi(dialog);
        // Ties on_btnClose_clicked to the child whose object name is btnClose. It has to run after
        // the names are set, and renaming the button or the slot alone breaks the link.
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(QString());
        btnClose->setText(QCoreApplication::translate("HelpViewer", "Close"));
    }
};

} // namespace Ui

HelpViewer::HelpViewer(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::HelpViewer)
{
    ui->setupUi(this);
}

HelpViewer::~HelpViewer()
{
    delete ui;
}

void HelpViewer::setHelpFile(QString collectionFile)
{
    qDebug() << Q_FUNC_INFO << collectionFile;

    // The dialog is the engine's parent and deletes it; the QPointer member becomes null if the
    // engine goes earlier.
    mHelpEngine = new QHelpEngine(collectionFile, this);
    auto* browser = new HelpBrowser(mHelpEngine);
    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    QHelpSearchEngine* search = mHelpEngine->searchEngine();
    searchLayout->addWidget(search->queryWidget());
    searchLayout->addWidget(search->resultWidget(), 1);

    ui->tabWidget->addTab(mHelpEngine->contentWidget(), tr("Content"));
    ui->tabWidget->addTab(searchPage, tr("Search"));
    ui->tabWidget->addTab(mHelpEngine->indexWidget(), tr("Index"));

    // The browser is also the context object, so the connection ends with it and the captured
    // pointer is not used after its destruction.
    connect(mHelpEngine->contentWidget(), &QHelpContentWidget::linkActivated, browser,
            [browser](const QUrl& link) { browser->setSource(link); });
    connect(mHelpEngine->indexWidget(), &QHelpIndexWidget::documentActivated, browser,
            [browser](const QHelpLink& document, const QString&) { browser->setSource(document.url); });
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, browser,
            [browser](const QUrl& link) { browser->setSource(link); });
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, this,
            &HelpViewer::searchRequest);

    ui->splitter->addWidget(browser);
    // Index 1 is the browser, because the tab widget already took index 0. The factor gives the
    // browser the larger share of added width.
    ui->splitter->setStretchFactor(1, 4);

    // The result is only logged; the caller is not told of a failure.
    const bool ready = mHelpEngine->setupData();
    qDebug() << "Help collection set up:" << (ready ? "true" : "false");
    qDebug() << "Registered documentations (" << mHelpEngine->registeredDocumentations() << ")";

    // The search engine exists before the set-up, so the set-up schedules the
    // building of its index (in the engine's own thread): a search works as
    // soon as the viewer is open.
}

void HelpViewer::searchRequest()
{
    // The engine is null until setHelpFile has run, and a search before that does nothing.
    QHelpSearchEngine* search = mHelpEngine ? mHelpEngine->searchEngine() : nullptr;
    if (search)
        search->search(search->queryWidget()->searchInput());
}

void HelpViewer::testSlot(const QUrl& name)
{
    qDebug() << Q_FUNC_INFO << name << sender();
}

void HelpViewer::on_btnClose_clicked()
{
    close();
}
