#ifndef PDOMAPPING_H
#define PDOMAPPING_H

// The PDO-mapping attribute of a sub-object: whether, and into which kind of
// PDO, the sub-object may be mapped. The value is a plain number (the kind)
// that the project stores in one byte; kinds 0 to 4 have a meaning, every
// other number is kept as it is so that a stored value always comes back
// unchanged.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class PDOMapping
{
public:
    // Kinds of the attribute. The enumeration has an unsigned 32-bit
    // underlying type, so any stored number can be carried as a kind.
    enum PDOMappingType : quint32 {
        NOT_MAPPABLE = 0,   // may not be mapped into any PDO
        MAPPABLE = 1,       // may be mapped into receive and transmit PDOs
        DEFAULT_MAPPED = 2, // mappable, and mapped by the device's default PDOs
        RPDO_ONLY = 3,      // only into receive PDOs (values written by the bus)
        TPDO_ONLY = 4       // only into transmit PDOs (values sent on the bus)
    };

    // Kind 0, not mappable.
    PDOMapping() = default;
    PDOMapping(PDOMappingType type);
    // true gives kind 1 (mappable), false kind 0.
    explicit PDOMapping(bool mappable);
    // A bare number would silently pick the bool constructor (3 would become
    // kind 1); a stored number is passed as PDOMappingType instead.
    PDOMapping(int) = delete;

    void setValue(PDOMappingType type);
    bool isEqualToType(PDOMappingType type) const;

    // The kind as a number; the project stores its low 8 bits.
    quint32 toUInt() const;
    // The EDS form: 0 for kind 0, 1 for every mappable kind.
    quint32 toBinary() const;

    // The object-list (CSV and ICSV) form: "no", "yes", "default", "rpdo",
    // "tpdo" for kinds 0 to 4 and the number in decimal for every other
    // kind. fromCSVString reads these texts back in any letter case (the
    // importer lower-cases them) and a plain decimal number as its kind;
    // any other text gives kind 0.
    QString getCSVStringValue() const;
    static PDOMapping fromCSVString(const QString& text);

    // The XDD "accessPDO" form: "no" for kind 0, "r" for receive only, "t"
    // for transmit only and "tr" for every other mappable kind. XDD has no
    // text for kind 2, so it reads back as kind 1. fromXDDString reads
    // exactly these four texts (letter case as written); any other text
    // gives kind 0.
    QString getXDDStringValue() const;
    static PDOMapping fromXDDString(const QString& text);

    bool operator==(const PDOMapping& other) const { return mType == other.mType; }
    bool operator!=(const PDOMapping& other) const { return mType != other.mType; }

private:
    quint32 mType = NOT_MAPPABLE;
};

Q_DECLARE_METATYPE(PDOMapping)

#endif // PDOMAPPING_H
