// The safety configuration signature mask of 0x13FF: the byte stream and
// CRC of an SRDO's signature, the stored and recalculated table, and the
// take-over of the table into the object.

#include "safetyconfigurationsignatureform.h"
#include "screenshot.h"
#include "servicefixture.h"

#include <QPushButton>
#include <QTableWidget>

using namespace servicefixture;

namespace {

constexpr quint16 Signatures = 0x13FF;
// Signature input of the SRDO from addWorkedExample(), low byte first: direction 01, SCT 25 as 19
// 00, SRVT 20 as 14, COB-IDs 0x101 and 0x102 in four bytes each, then the mapping count 02. Each
// mapping entry follows as its sub-index and four bytes: 01 with 0x20000108, 02 with 0x20010108.
// The transmission type is not part of it.
const QString WorkedStream = QStringLiteral("01 19 00 14 01 01 00 00 02 01 00 00 02 01 08 01 00 20 02 08 01 01 20");
const QString NotSignable = QStringLiteral("Either a COB-ID is 0 or contains a formular with the node-Id.");

// SRDO n: its communication object with direction, SCT, SRVT and the two
// COB-IDs, and its mapping object with the entries (the count first).
void addSrdo(ObjectDataBase &db, quint8 n, const QStringList &communication, const QStringList &mapping)
{
    // The list position gives the sub-index: this entry is sub-index 0, and communication[0] to
    // communication[5] go to sub-indices 1 to 6.
    QList<Sub> subs{sub(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("6"))};
    const char *const names[] = {"Information direction", "SCT", "SRVT", "Transmission type", "COB-ID 1", "COB-ID 2"};
    for (int i = 0; i < 6; ++i)
        subs << sub(QLatin1String(names[i]), i == 1 ? 6 : i < 4 ? 5 : 7, communication.value(i));
    add(db, quint16(0x1300 + n), object(QStringLiteral("SRDO communication parameter"), 9), subs);
    if (mapping.isEmpty())
        return;
    // The count is taken as given and not worked out from the list, so a test can have it disagree
    // with the entries present.
    QList<Sub> entries{sub(QStringLiteral("Highest sub-index supported"), 5, mapping.first())};
    for (int i = 1; i < mapping.size(); ++i)
        entries << sub(QStringLiteral("SR application data object %1").arg(i), 7, mapping.at(i));
    add(db, quint16(0x1380 + n), object(QStringLiteral("SRDO mapping parameter"), 8), entries);
}

// The worked example: SRDO 1 with two mapping entries.
void addWorkedExample(ObjectDataBase &db)
{
    addSrdo(db, 1, {"1", "25", "20", "254", "0x101", "0x102"}, {"2", "0x20000108", "0x20010108"});
}

// Sub-index 0 is "1" however many signatures follow, which is why expected dumps show 0=1 beside
// four entries. The signatures start at sub-index 1, SRDO n in sub-index n, and are stored in the
// notation passed in.
void addSignatures(ObjectDataBase &db, const QStringList &values)
{
    QList<Sub> subs{sub(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("1"))};
    for (int i = 0; i < values.size(); ++i)
        subs << sub(QStringLiteral("SRDO%1 Signature").arg(i + 1), 6, values.at(i));
    add(db, Signatures, object(QStringLiteral("Safety configuration signature"), 8, 6), subs);
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// The signature form opened on 0x13FF. The database, the form, widget lookup and the object dumps
// come from Masked; this type adds the table as text and the button clicks.
struct Mask : Masked<SafetyConfigurationSignatureForm>
{
    Mask()
        : Masked(Signatures, false)
    {
    }
    QTableWidget *table() const { return w<QTableWidget>("tblCrc"); }
    // Each row as "SRDO:CRC".
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts << table()->item(row, 0)->text() + QLatin1Char(':') + table()->item(row, 1)->text();
        return texts;
    }
    void click(const char *button) const { w<QPushButton>(button)->click(); }
};

// The question the take-over button asks, to be scripted before the click, since the click runs
// the whole take-over. The tests script it with OK or Cancel as the answer.
Prompt::Message takeOverQuestion()
{
    Prompt::Message box = ScriptedPrompt::box(QMessageBox::NoIcon,
                                              QStringLiteral("Do you really want to take over these values into the sub indices?"),
                                              QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    // The box is expected without a title.
    box.title.clear();
    return box;
}

} // namespace

// The tests follow one path: SRDO objects give a byte stream, the stream gives a CRC, Recalc puts
// the CRCs into the table, and the take-over writes table cells to 0x13FF. Loading and Recalc only
// fill the table; the project changes with the take-over alone.
class TestSignatureMask : public QObject
{
    Q_OBJECT

private slots:
    void init() { useEdition(); }
    void crc();
    void stream_data();
    void stream();
    void storedTable();
    void recalcAndApply();
    void applyAsTyped();
    void applyDeclinedOrEmpty();
    void noticeKeepsChangedRows();
    void applyBesideDelete_data();
    void applyBesideDelete();
    void applyRefused();
};

void TestSignatureMask::crc()
{
    // 0x31C3 is the known check value of the CRC-16 with polynomial 0x1021 and start value 0
    // (XMODEM). An empty input returns that start value.
    QCOMPARE(SafetyConfigurationSignatureForm::crc16("123456789"), quint16(0x31C3));
    QCOMPARE(SafetyConfigurationSignatureForm::crc16(QByteArray()), quint16(0));
    Mask m;
    addWorkedExample(m.db);
    bool valid = true;
    QCOMPARE(m.mask->calcCheckSum(1, &valid), quint16(0x3BCE));
    QVERIFY(valid);
    // With a count of 0 the two entries are still stored but leave the stream, which then ends
    // after its 13th byte; the different CRC shows that the count decides, not the entries
    // present.
    m.db.setSubIndexValue(0, 0x1381, 0, QStringLiteral("0"));
    QCOMPARE(m.mask->calcCheckSum(1, &valid), quint16(0xCD8A));
    QVERIFY(valid);
}

void TestSignatureMask::stream_data()
{
    QTest::addColumn<int>("index");   // object changed in the worked example
    QTest::addColumn<int>("sub");     // its sub-index; -1 removes the object
    QTest::addColumn<QString>("value"); // new text; a null text removes the sub-index
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<bool>("valid");

    // The twelve bytes ahead of the mapping count: direction, SCT, SRVT and both COB-IDs of the
    // worked example.
    const QString head = QStringLiteral("01 19 00 14 01 01 00 00 02 01 00 00");
    // Sub-index 4 is the transmission type. Changing it from 254 to 255 leaves the stream as it
    // was, so it does not enter the signature.
    QTest::newRow("worked example") << 0x1301 << 4 << "255" << WorkedStream << true;
    // 0x80000000 does not fit a signed 32-bit number and reads as 0, and a COB-ID of 0 makes the
    // SRDO unsignable. The stream is still built in full, with zeros in that place.
    QTest::newRow("COB-ID 0x80000000") << 0x1301 << 5 << "0x80000000"
                                       << "01 19 00 14 00 00 00 00 02 01 00 00 02 01 08 01 00 20 02 08 01 01 20" << false;
    // A formula with $NODEID is no plain number, so it also reads as 0 and counts as not signable.
    QTest::newRow("COB-ID with $NODEID") << 0x1301 << 6 << "$NODEID+0x102"
                                         << "01 19 00 14 01 01 00 00 00 00 00 00 02 01 08 01 00 20 02 08 01 01 20" << false;
    QTest::newRow("COB-ID 0") << 0x1301 << 6 << "0"
                              << "01 19 00 14 01 01 00 00 00 00 00 00 02 01 08 01 00 20 02 08 01 01 20" << false;
    // The largest positive signed 32-bit value, just below the row that is refused.
    QTest::newRow("COB-ID 0x7FFFFFFF") << 0x1301 << 5 << "0x7FFFFFFF"
                                       << "01 19 00 14 ff ff ff 7f 02 01 00 00 02 01 08 01 00 20 02 08 01 01 20" << true;
    // A negative number is accepted and enters as its two's complement, four bytes of ff; only the
    // value 0 is refused.
    QTest::newRow("COB-ID -1") << 0x1301 << 6 << "-1"
                               << "01 19 00 14 01 01 00 00 ff ff ff ff 02 01 08 01 00 20 02 08 01 01 20" << true;
    // 257 is 0x101, and the direction takes one byte: the low byte 01 equals the direction of the
    // worked example.
    QTest::newRow("direction 257") << 0x1301 << 1 << "257" << WorkedStream << true;
    // 70000 is 0x11170; the SCT takes two bytes, so 0x1170 remains and is written as 70 11.
    QTest::newRow("refresh time 70000") << 0x1301 << 2 << "70000"
                                        << "01 70 11 14 01 01 00 00 02 01 00 00 02 01 08 01 00 20 02 08 01 01 20" << true;
    // A leading zero means octal, as in C: 010 is 8.
    QTest::newRow("SRVT 010 octal") << 0x1301 << 3 << "010"
                                    << "01 19 00 08 01 01 00 00 02 01 00 00 02 01 08 01 00 20 02 08 01 01 20" << true;
    // 8 is not an octal digit, so the text is no number and gives 0. The SRDO stays signable, as
    // this matters for the COB-IDs only.
    QTest::newRow("SRVT 08 no number") << 0x1301 << 3 << "08"
                                       << "01 19 00 00 01 01 00 00 02 01 00 00 02 01 08 01 00 20 02 08 01 01 20" << true;
    // QString() is null, which makes stream() delete the sub-index. A missing field enters as 0,
    // like an unreadable one.
    QTest::newRow("SRVT missing") << 0x1301 << 3 << QString()
                                  << "01 19 00 00 01 01 00 00 02 01 00 00 02 01 08 01 00 20 02 08 01 01 20" << true;
    // The count still promises two entries, so the missing one keeps its place: its sub-index 02
    // and four zero bytes.
    QTest::newRow("count 2, sub-index 2 missing") << 0x1381 << 2 << QString()
                                                  << head + " 02 01 08 01 00 20 02 00 00 00 00" << true;
    // The low 32 bits of 0x120000108 are 0x20000108, the value of the worked example, so the
    // stream does not change.
    QTest::newRow("entry above 32 bits") << 0x1381 << 1 << "0x120000108" << WorkedStream << true;
    QTest::newRow("count 0") << 0x1381 << 0 << "0" << head + " 00" << true;
    // Without the mapping object the stream ends in a count of 00, the same as with a stored count
    // of 0.
    QTest::newRow("no mapping object") << 0x1381 << -1 << QString() << head + " 00" << true;
}

void TestSignatureMask::stream()
{
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(QString, value);
    QFETCH(QString, bytes);
    QFETCH(bool, valid);

    Mask m;
    addWorkedExample(m.db);
    // One change per row: -1 removes the whole object, a null text removes the sub-index, and
    // other text replaces the value. The order matters, because the row with -1 has a null text
    // too.
    if (sub < 0)
        QVERIFY(m.db.delIndex(0, quint16(index), false));
    else if (value.isNull())
        QVERIFY(m.db.delSubIndex(0, quint16(index), quint8(sub), false));
    else
        QVERIFY(m.db.setSubIndexValue(0, quint16(index), quint8(sub), value));

    // Starts as true, so a false in the result must have been set by the call.
    bool signable = true;
    const QByteArray stream = m.mask->signatureStream(1, &signable);
    QCOMPARE(hex(stream), bytes);
    QCOMPARE(signable, valid);
    // The count byte is at offset 12, after 1 + 2 + 1 + 4 + 4 bytes. Each entry adds five bytes,
    // so the worked example has 13 + 5 * 2 = 23. The cast keeps the byte from being read as
    // negative.
    QCOMPARE(stream.size(), 13 + 5 * int(quint8(stream.at(12))));
    bool checked = true;
    // The checksum must be the CRC of this very stream and must report the same validity, also for
    // an SRDO that cannot be signed.
    QCOMPARE(m.mask->calcCheckSum(1, &checked), SafetyConfigurationSignatureForm::crc16(stream));
    QCOMPARE(checked, valid);
}

void TestSignatureMask::storedTable()
{
    // Every entry from sub-index 1 up, with or without its SRDO, by its low
    // 16 bits; a refresh replaces the table.
    Mask m;
    addSignatures(m.db, {"0x12345", "4660", "$NODEID", "0x0"});
    // Puts an octal text into the fourth entry: 010 is shown as 0x0008 below.
    m.db.setSubIndexValue(0, Signatures, 4, QStringLiteral("010"));
    QVERIFY(m.mask->updateData());
    // Stored text is shown as four hex digits: 0x12345 is cut to 0x2345, decimal 4660 is 0x1234,
    // and $NODEID, being no number, shows as 0x0000.
    QCOMPARE(m.rows(), (QStringList{"1:0x2345", "2:0x1234", "3:0x0000", "4:0x0008"}));
    QVERIFY(m.mask->updateData());
    QCOMPARE(m.table()->rowCount(), 4);
    // The SRDO number has no item flags at all, so it can be neither selected nor edited; only the
    // CRC column takes input.
    QCOMPARE(m.table()->item(0, 0)->flags(), Qt::ItemFlags());
    QVERIFY(m.table()->item(0, 1)->flags() & Qt::ItemIsEditable);
    QCOMPARE(m.table()->horizontalHeaderItem(0)->text(), QStringLiteral("SRDO"));
    QCOMPARE(m.table()->horizontalHeaderItem(1)->text(), QStringLiteral("CRC"));
    // A save writes nothing.
    m.table()->item(0, 1)->setText(QStringLiteral("0x1111"));
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.db.getSubIndexValue(0, Signatures, 1), QStringLiteral("0x12345"));
}

void TestSignatureMask::recalcAndApply()
{
    Mask m;
    addWorkedExample(m.db);
    // The COB-ID with $NODEID makes SRDO 2 unsignable, between two SRDOs that can be signed.
    addSrdo(m.db, 2, {"1", "25", "20", "254", "$NODEID+0x101", "0x102"}, {"0"});
    addSrdo(m.db, 3, {"2", "100", "0", "254", "0x103", "0x104"}, {"1", "0x60000108"});
    addSignatures(m.db, {"0x1234"});
    // A neighbouring object with a known value, to show further down that the take-over leaves it
    // alone.
    add(m.db, 0x13FE, object(QStringLiteral("Configuration valid"), 7, 5), {sub(QStringLiteral("Configuration valid"), 5, "0xA5")});
    m.mask->updateData();
    QCOMPARE(m.rows(), QStringList{"1:0x1234"});

    m.click("btnRecalc");
    // Recalc lists the SRDOs found in the project, not the stored signatures: three rows now,
    // where the table had one. The unsignable SRDO keeps its row, with a text for the CRC and the
    // reason as tooltip.
    QCOMPARE(m.rows(), (QStringList{"1:0x3bce", "2:Cannot be calculated.", "3:0x48bf"}));
    QCOMPARE(m.table()->item(1, 1)->toolTip(), NotSignable);
    QVERIFY(m.table()->item(0, 1)->toolTip().isEmpty());
    QCOMPARE(m.table()->item(2, 0)->flags(), Qt::ItemFlags());
    m.mask->resize(480, 360);
    m.mask->show();
    saveScreenshot(m.mask.data(), QStringLiteral("mask-safety-signature"));
    // Recalc writes nothing.
    QCOMPARE(m.db.getSubIndexValue(0, Signatures, 1), QStringLiteral("0x1234"));

    ScriptedPrompt prompt;
    prompt.message(takeOverQuestion(), QMessageBox::Ok, QStringLiteral("mask-safety-signature-question"));
    m.click("btnTakeOver");
    QCOMPARE(prompt.pending(), 0);
    // Sub-index 3 is created, since it had no signature yet. Sub-index 2 is not, because the text
    // in its cell reads as no number.
    QCOMPARE(m.db.getSubIndices(0, Signatures, 0), (QList<quint8>{0, 1, 3}));
    // The take-over writes signatures only; sub-index 0 keeps its value although sub-index 3 was
    // added.
    QCOMPARE(m.db.getSubIndexValue(0, Signatures, 0), QStringLiteral("1"));
    QCOMPARE(m.db.getSubIndexValue(0, Signatures, 1), QStringLiteral("0x3bce"));
    Sub made;
    QVERIFY(m.db.getSubIndexData(0, Signatures, 3, made));
    // A signature made by the take-over gets its name from the SRDO number, data type UNSIGNED16,
    // access rw, and the cell text as its value.
    QCOMPARE(made.name, QStringLiteral("SRDO3 Signature"));
    QCOMPARE(made.datatype, quint16(6));
    QCOMPARE(made.accesstype, QStringLiteral("rw"));
    QCOMPARE(made.defaultvalue, QStringLiteral("0x48bf"));
    QCOMPARE(m.db.getSubIndexValue(0, 0x13FE, 0), QStringLiteral("0xA5"));
    // The table stays as it was.
    QCOMPARE(m.rows(), (QStringList{"1:0x3bce", "2:Cannot be calculated.", "3:0x48bf"}));

    // A line without SRDOs recalculates to an empty table.
    Mask empty;
    addSignatures(empty.db, {"0x1"});
    empty.mask->updateData();
    // The stored signature has no SRDO behind it, so Recalc drops its row.
    empty.click("btnRecalc");
    QCOMPARE(empty.table()->rowCount(), 0);
}

void TestSignatureMask::applyAsTyped()
{
    // The user's notation goes in unchanged, above 0xFFFF too; a cell that
    // reads as no number is passed over.
    Mask m;
    addSignatures(m.db, {"0x1", "0x2", "0x3", "0x4"});
    m.mask->updateData();
    m.table()->item(0, 1)->setText(QStringLiteral("0x1ffff"));
    m.table()->item(1, 1)->setText(QStringLiteral("1234"));
    m.table()->item(2, 1)->setText(QStringLiteral("08"));
    m.table()->item(3, 1)->setText(QStringLiteral("Cannot be calculated."));
    ScriptedPrompt prompt;
    prompt.message(takeOverQuestion(), QMessageBox::Ok);
    m.click("btnTakeOver");
    QCOMPARE(prompt.pending(), 0);
    // The first two cells are written as typed, without being cut or turned into hex. "08" is a
    // broken octal number and the fourth cell is plain text, so the stored 0x3 and 0x4 stay.
    QCOMPARE(m.objects(), QStringList{"0x13ff 0=1 1=0x1ffff 2=1234 3=0x3 4=0x4"});
}

void TestSignatureMask::applyDeclinedOrEmpty()
{
    Mask m;
    addWorkedExample(m.db);
    addSignatures(m.db, {});
    m.mask->updateData();
    QCOMPARE(m.table()->rowCount(), 0);
    ScriptedPrompt prompt;
    // An empty table still asks, then writes nothing.
    prompt.message(takeOverQuestion(), QMessageBox::Ok);
    m.click("btnTakeOver");
    QCOMPARE(prompt.pending(), 0);
    // 0x13ff is the highest index in this project, so last() picks the signature object behind
    // 0x1301 and 0x1381.
    QCOMPARE(m.objects().last(), QStringLiteral("0x13ff 0=1"));
    // Cancel writes nothing.
    m.click("btnRecalc");
    // The table now holds a value that could be written, so the unchanged object below is due to
    // Cancel and not to an empty table.
    QCOMPARE(m.rows(), QStringList{"1:0x3bce"});
    prompt.message(takeOverQuestion(), QMessageBox::Cancel);
    m.click("btnTakeOver");
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(m.objects().last(), QStringLiteral("0x13ff 0=1"));
}

void TestSignatureMask::noticeKeepsChangedRows()
{
    // Another window writes beside a typed cell: the typed cell stays, the
    // others and the set of rows follow the project, and the take-over
    // writes only the typed cell.
    Mask m;
    addSignatures(m.db, {"0x1", "0x2", "0x3"});
    m.mask->updateData();
    // Setting the text makes this cell an edited one; the three changes that follow go straight to
    // the database, past the mask.
    m.table()->item(0, 1)->setText(QStringLiteral("0x1111"));
    QVERIFY(m.db.setSubIndexValue(0, Signatures, 2, QStringLiteral("0x2222")));
    QVERIFY(m.db.delSubIndex(0, Signatures, 3, false));
    Sub fourth = sub(QStringLiteral("SRDO4 Signature"), 6, QStringLiteral("4"));
    QVERIFY(m.db.addSubIndex(0, Signatures, 4, fourth));
    QVERIFY(m.mask->refresh());
    QCOMPARE(m.rows(), (QStringList{"1:0x1111", "2:0x2222", "4:0x0004"}));
    ScriptedPrompt prompt;
    prompt.message(takeOverQuestion(), QMessageBox::Ok);
    m.click("btnTakeOver");
    // Sub-index 4 still reads "4" and not the "0x0004" of its cell, which shows that an unedited
    // cell is not written back.
    QCOMPARE(m.objects(), QStringList{"0x13ff 0=1 1=0x1111 2=0x2222 4=4"});
}

// In the first two rows the outcome must not depend on whether the mask learns of the delete
// before or after the take-over. SRDO 3 had no stored signature, so its new one is written in
// both.
void TestSignatureMask::applyBesideDelete_data()
{
    QTest::addColumn<bool>("noticeFirst"); // the delete's notice reaches the mask before the take-over
    QTest::addColumn<bool>("objectGone");  // the whole of 0x13FF is deleted
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    const QString subGone = QStringLiteral("Object 0x13FF sub-index 1 was removed from the project elsewhere; "
                                           "the changes made to it in this editor were not stored.");
    QTest::newRow("notice first") << true << false << subGone << "0x13ff 0=1 3=0x48bf";
    QTest::newRow("take-over first") << false << false << subGone << "0x13ff 0=1 3=0x48bf";
    // With the object gone, SRDO 3 has no place either. One message about the object stands for
    // both signatures, and the object is not made again.
    QTest::newRow("object gone")
        << false << true
        << "Object 0x13FF was removed from the project elsewhere; the changes made to it in this editor were not stored."
        << "0x13ff";
}

void TestSignatureMask::applyBesideDelete()
{
    // Recalculated signatures are written, but a stored one that another
    // window removed is not brought back, nor is the object: the output
    // says so.
    QFETCH(bool, noticeFirst);
    QFETCH(bool, objectGone);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QStringList messages;
    // Collects the output messages in the local list, which the sink refers to and does not copy.
    StoredEdits::setMessageSink([&messages](const QString &text) { messages << text; });
    Mask m;
    addWorkedExample(m.db);
    addSrdo(m.db, 3, {"2", "100", "0", "254", "0x103", "0x104"}, {"1", "0x60000108"});
    addSignatures(m.db, {"0x1"});
    m.mask->updateData();
    m.click("btnRecalc");
    QCOMPARE(m.rows(), (QStringList{"1:0x3bce", "3:0x48bf"}));
    if (objectGone)
        QVERIFY(m.db.delIndex(0, Signatures, false));
    else
        QVERIFY(m.db.delSubIndex(0, Signatures, 1, false));
    if (noticeFirst) {
        QVERIFY(m.mask->refresh());
        // The refresh takes away the row whose sub-index was deleted, but keeps the recalculated
        // row of SRDO 3, which was never stored. The lost change to sub-index 1 must still be
        // reported by the take-over.
        QCOMPARE(m.rows(), QStringList{"3:0x48bf"});
    }
    ScriptedPrompt prompt;
    prompt.message(takeOverQuestion(), QMessageBox::Ok);
    m.click("btnTakeOver");
    // The sink is global and refers to the local list, so it is removed before the comparisons
    // below, which leave the function when they fail.
    StoredEdits::setMessageSink(nullptr);
    QCOMPARE(messages, QStringList{message});
    QCOMPARE(m.db.existIndex(0, Signatures), !objectGone);
    // For a deleted object the dump is the bare index, "0x13ff", without any sub-index.
    QCOMPARE(m.dump(Signatures), stored);
}

void TestSignatureMask::applyRefused()
{
    QStringList messages;
    StoredEdits::setMessageSink([&messages](const QString &text) { messages << text; });
    Mask m;
    addSignatures(m.db, {"0x1"});
    m.mask->updateData();
    m.table()->item(0, 1)->setText(QStringLiteral("0x1111"));
    // Locked only now, after the signature was stored and loaded, so that the write of the
    // take-over is the one refused.
    m.db.setLockWriteAccess(true);
    ScriptedPrompt prompt;
    prompt.message(takeOverQuestion(), QMessageBox::Ok);
    m.click("btnTakeOver");
    m.db.setLockWriteAccess(false);
    StoredEdits::setMessageSink(nullptr);
    // A refused write gives another message than a removed sub-index: the entry still exists and
    // keeps its old value 0x1.
    QCOMPARE(messages, QStringList{QStringLiteral("Object 0x13FF sub-index 1 could not be written to the project; "
                                                  "the changes made to it in this editor were not stored.")});
    QCOMPARE(m.dump(Signatures), QStringLiteral("0x13ff 0=1 1=0x1"));
}

// Provides main() with the QApplication for the form; the moc file follows because the test class
// is declared in this source file.
QTEST_MAIN(TestSignatureMask)
#include "tst_signaturemask.moc"
