#ifndef METADATAFIELD_H
#define METADATAFIELD_H

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "metadataform.h"
#include "storededits.h"

// The meta-data tab of the object editors as one field of their edits: the
// key/value pairs travel as a variant map, so that they compare as a whole.
namespace MetaDataField {

inline QVariant value(const QMap<QString, QString> &metadata)
{
    QVariantMap pairs;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
        pairs.insert(it.key(), it.value());
    return pairs;
}

inline QMap<QString, QString> pairs(const QVariant &value)
{
    QMap<QString, QString> metadata;
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        metadata.insert(it.key(), it.value().toString());
    return metadata;
}

// Binds the tab form (when there is one) as the field "metadata" of the
// record's member metadata.
template <class Record>
void bind(RecordEdits<Record> &edits, MetaDataForm *tab)
{
    QPointer<MetaDataForm> form = tab;
    edits.bind(QStringLiteral("metadata"),
               EditField(
                   form, [form] { return form ? value(form->getAllIndexMetaData()) : QVariant(); },
                   [form](const QVariant &v) {
                       if (form)
                           form->setMetaData(pairs(v));
                   }),
               [](const Record &r) { return value(r.metadata); },
               [](Record &r, const QVariant &v) { r.metadata = pairs(v); });
}

} // namespace MetaDataField

#endif // METADATAFIELD_H
