#include "baseobjectmask.h"

#include "prompt.h"

#include <QComboBox>
#include <QCoreApplication>

namespace {
QString templateFolder;
} // namespace

BaseObjectMask::BaseObjectMask(QWidget *parent)
    : BaseTreeForm(parent)
{
    // Not a line yet: 240 is above every real line.
    mLine = 240;
    mExpertFlag = false;
}

bool BaseObjectMask::setNode(quint8 line)
{
    mLine = line;
    return true;
}

bool BaseObjectMask::setProjectDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mProjectDatabase = database;
    return true;
}

void BaseObjectMask::setCreateServiceFlag(bool create)
{
    mCreateService = create;
}

void BaseObjectMask::setExpertFlag(bool flag)
{
    mExpertFlag = flag;
}

bool BaseObjectMask::setComboboxValue(QComboBox *box, int value, int *position)
{
    if (!box)
        return false;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i, Qt::UserRole).toInt() == value) {
            box->setCurrentIndex(i);
            if (position)
                *position = i;
            return true;
        }
    }
    return false;
}

bool BaseObjectMask::checkForExistingIndex(quint8 line, quint16 index)
{
    if (!mProjectDatabase)
        return false;
    if (!mProjectDatabase->existIndex(line, index))
        return true;
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = tr("The existing index 0x%1 must be overwritten. Proceed?").arg(index, 4, 16, QLatin1Char('0'));
    box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Ok;
    // Escape answers Cancel, the box's escape button.
    return Prompt::current().message(box) == QMessageBox::Ok;
}

QString BaseObjectMask::templatePath(const QString &file)
{
    const QString folder = templateFolder.isEmpty()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/data")
        : templateFolder;
    return folder + QLatin1Char('/') + file;
}

void BaseObjectMask::setTemplateFolder(const QString &folder)
{
    templateFolder = folder;
}

void BaseObjectMask::bindEntries(StoredEntries &entries) const
{
    const quint16 index = mIndex;
    entries.setObject(mProjectDatabase, mLine, index, [index](quint8 sub) {
        return sub == 0 ? BaseTreeForm::itemName(index) : BaseTreeForm::itemName(index, sub);
    });
}

bool BaseObjectMask::saveEntries(StoredEntries &entries, const StoredEntries::Rules &rules)
{
    if (!mProjectDatabase || isItemGone())
        return false;
    // Text typed into a cell and not yet committed is an edit too.
    closeOpenEditor(entries.rows().table());
    const bool edited = isModified();
    setModified(false);
    // A list removed elsewhere is not brought back.
    if (!mProjectDatabase->existIndex(mLine, mIndex)) {
        showItemGone(BaseTreeForm::itemName(mIndex), edited);
        return false;
    }
    if (edited)
        return entries.store(rules);
    updateData();
    setModified(false);
    return entries.store(rules, true);
}
