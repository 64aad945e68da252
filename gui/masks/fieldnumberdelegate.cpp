#include "fieldnumberdelegate.h"

#include "cnumber.h"

#include <QLineEdit>

FieldNumberValidator::FieldNumberValidator(quint64 maximum, QObject *parent)
    : QValidator(parent)
    , mMaximum(maximum)
{
}

QValidator::State FieldNumberValidator::validate(QString &input, int &) const
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return Acceptable;
    if (text.compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
        return Intermediate;
    bool ok = false;
    const qulonglong value = readCNumber(text, &ok);
    return ok && value <= mMaximum ? Acceptable : Invalid;
}

FieldNumberDelegate::FieldNumberDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void FieldNumberDelegate::setMaximum(int column, quint64 maximum)
{
    mMaximum.insert(column, maximum);
}

QWidget *FieldNumberDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (line && mMaximum.contains(index.column()))
        line->setValidator(new FieldNumberValidator(mMaximum.value(index.column()), line));
    if (line)
        connect(line, &QLineEdit::textEdited, const_cast<FieldNumberDelegate *>(this), &FieldNumberDelegate::typed);
    return editor;
}
