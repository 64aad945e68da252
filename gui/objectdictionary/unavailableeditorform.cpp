/*
 * Fills the editor's place with one centred, wrapped notice and otherwise only carries a tab title
 * from setActiveTab to getActiveTab unchanged. Saving and refreshing report success, as there is
 * no data that could fail.
 */
#include "unavailableeditorform.h"

#include <QLabel>
#include <QVBoxLayout>

UnavailableEditorForm::UnavailableEditorForm(QWidget *parent)
    : BaseTreeForm(parent)
{
    setObjectName(QStringLiteral("UnavailableEditorForm"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(createNotice(tr("The editor is not available yet."), this));
}

bool UnavailableEditorForm::saveData()
{
    return true;
}

bool UnavailableEditorForm::updateData()
{
    return true;
}

QString UnavailableEditorForm::getActiveTab() const
{
    return mTab;
}

void UnavailableEditorForm::setActiveTab(const QString &title)
{
    mTab = title;
}

QWidget *UnavailableEditorForm::createNotice(const QString &text, QWidget *parent)
{
    // A non-null parent owns the label, so the caller must not delete it.
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("noticeLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
