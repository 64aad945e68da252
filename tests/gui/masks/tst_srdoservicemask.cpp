// The service "SRDO": the SRDOs, the fail-safe command object and the
// signature entries it creates from the template database, the requests
// it refuses, its questions and a missing template.

#include "screenshot.h"
#include "servicefixture.h"
#include "srdoservicemaskform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>

using namespace servicefixture;

namespace {

// In these tests transmit SRDO 1 is the one whose subs 5 and 6 depend on the node: for node 1 they
// work out as 0xff + 2 = 0x101 and 0x100 + 2 = 0x102. Sub 1 is 1 for transmit, and sub 2 holds the
// 25 entered as SCT.
const QString Transmit1 = QStringLiteral("0x1301 0=6 1=1 2=25 3=0 4=254 5=0xff + 2 * $NODEID 6=0x100 + 2 * $NODEID");
const QString Mapping = QStringLiteral(" 0=4 1=0x0000 2=0x0000 3=0x0000 4=0x0000");

// The mask with its line prepared: the constructor first lets the test put objects into db, then
// has the mask read them. request() fills in the form without saving.
struct Service : Masked<SRDOServiceMaskForm>
{
    // Objects the line holds before the mask is filled.
    explicit Service(const std::function<void(ObjectDataBase &)> &before = {})
    {
        if (before)
            before(db);
        // Must come after the objects are added: failSafeObject() expects the box to be ticked
        // already when the constructor returns.
        mask->updateData();
    }
    void request(const QString &number, int count, const QString &type = QStringLiteral("Receive SRDO"), int sct = 0,
                 int srvt = 0, bool gfc = false) const
    {
        w<QLineEdit>("edtNumber")->setText(number);
        w<QSpinBox>("spCount")->setValue(count);
        w<QComboBox>("cbType")->setCurrentText(type);
        w<QSpinBox>("spSct")->setValue(sct);
        w<QSpinBox>("spSrvt")->setValue(srvt);
        // The box is ticked but never cleared, so one that the mask has ticked for an existing
        // 0x1300 keeps its state when gfc is false.
        if (gfc)
            w<QCheckBox>("chGFC")->setChecked(true);
    }
    QCheckBox *gfc() const { return w<QCheckBox>("chGFC"); }
};

// Adds 0x13FF with the sub-indices in numbers, whose first element stands for sub 0. {0, 3} gives
// sub 0 with value 2 and "Signature 3" with value 0x3; the distinct values later show which entry
// a new one was copied from.
void addSignatures(ObjectDataBase &db, const QList<quint8> &numbers)
{
    QList<Sub> subs{sub(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("2"))};
    for (int i = 1; i < numbers.size(); ++i)
        subs << sub(QStringLiteral("Signature %1").arg(numbers.at(i)), 6, QStringLiteral("0x%1").arg(numbers.at(i)));
    add(db, 0x13FF, object(QStringLiteral("Safety configuration signature"), 8, 6), subs, numbers);
}

} // namespace

class TestSrdoServiceMask : public QObject
{
    Q_OBJECT

private slots:
    void init() { useEdition(); }
    void form();
    void creates_data();
    void creates();
    void refusals_data();
    void refusals();
    void failSafeObject();
    void overwriteQuestions();
    void missingTemplate();
};

void TestSrdoServiceMask::form()
{
    Service s;
    QCOMPARE(s.w<QComboBox>("cbType")->currentText(), QStringLiteral("Receive SRDO"));
    QCOMPARE(s.w<QLineEdit>("edtNumber")->text(), QStringLiteral("1"));
    QCOMPARE(s.w<QLineEdit>("edtNumber")->maxLength(), 2);
    QCOMPARE(s.w<QSpinBox>("spCount")->maximum(), 64);
    QCOMPARE(s.w<QSpinBox>("spSct")->maximum(), 65535);
    QCOMPARE(s.w<QSpinBox>("spSrvt")->maximum(), 255);
    QVERIFY(!s.w<QComboBox>("cbMapping")->isEnabled());
    QCOMPARE(s.w<QComboBox>("cbTranstype")->currentText(), QStringLiteral("254"));
    QVERIFY(s.gfc()->isEnabled() && !s.gfc()->isChecked());
    s.request(QStringLiteral("1"), 3, QStringLiteral("Transmit SRDO"), 25, 10);
    s.mask->resize(460, 280);
    s.mask->show();
    saveScreenshot(s.mask.data(), QStringLiteral("mask-srdo-service"));
}

void TestSrdoServiceMask::creates_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("gfc");
    QTest::addColumn<QList<quint8>>("signatures"); // 0x13FF sub-indices the line has before; none: no 0x13FF
    QTest::addColumn<QStringList>("objects");

    const QString transmit = QStringLiteral(" 0=6 1=1 2=25 3=0 4=254 5=0x80000000 6=0x80000000");
    // SRDO n lies at 0x1300 + n with its mapping at 0x1380 + n, and its signature is sub n of
    // 0x13FF. Sub 0 of that object keeps the template's 1 even with three entries.
    QTest::newRow("transmit 1 to 3")
        << "1" << 3 << "Transmit SRDO" << false << QList<quint8>{}
        << QStringList{Transmit1,           "0x1302" + transmit, "0x1303" + transmit, "0x1381" + Mapping,
                       "0x1382" + Mapping, "0x1383" + Mapping,  "0x13fe 0=",          "0x13ff 0=1 1= 2= 3="};
    QTest::newRow("receive writes 2")
        << "3" << 1 << "Receive SRDO" << false << QList<quint8>{}
        << QStringList{"0x1303 0=6 1=2 2=25 3=0 4=254 5=0x80000000 6=0x80000000", "0x1383" + Mapping, "0x13fe 0=",
                       "0x13ff 0=1 1= 3="};
    QTest::newRow("07 is SRDO 7") << "07" << 1 << "Transmit SRDO" << false << QList<quint8>{}
                                  << QStringList{"0x1307" + transmit, "0x1387" + Mapping, "0x13fe 0=", "0x13ff 0=1 1= 7="};
    QTest::newRow("SRDO 64") << "64" << 1 << "Transmit SRDO" << false << QList<quint8>{}
                             << QStringList{"0x1340" + transmit, "0x13c0" + Mapping, "0x13fe 0=", "0x13ff 0=1 1= 64="};
    QTest::newRow("with GFC") << "1" << 1 << "Transmit SRDO" << true << QList<quint8>{}
                              << QStringList{"0x1300 0=", Transmit1, "0x1381" + Mapping, "0x13fe 0=", "0x13ff 0=1 1="};
    // With number 0 the count of 3 has no effect, and neither 0x13FE nor 0x13FF is made.
    QTest::newRow("0 with GFC: fail-safe object only")
        << "0" << 3 << "Transmit SRDO" << true << QList<quint8>{} << QStringList{"0x1300 0="};
    // 08 is not valid octal and counts as 0, which the ticked box turns from a refusal into a
    // request for 0x1300 alone.
    QTest::newRow("08 with GFC: fail-safe object only")
        << "08" << 1 << "Transmit SRDO" << true << QList<quint8>{} << QStringList{"0x1300 0="};
    // With just sub 0 in 0x13FF there is no entry to copy, so SRDO 2 gets none and the save still
    // succeeds.
    QTest::newRow("signature object without entries")
        << "2" << 1 << "Transmit SRDO" << false << QList<quint8>{0}
        << QStringList{"0x1302" + transmit, "0x1382" + Mapping, "0x13fe 0=", "0x13ff 0=2"};
    // Entry 5 takes 0x1 from entry 1, not 0x2 from its nearest neighbour, and sub 0 stays 2
    // although the highest sub-index is now 5.
    QTest::newRow("entries 1 and 2, new SRDO 5")
        << "5" << 1 << "Transmit SRDO" << false << QList<quint8>{0, 1, 2}
        << QStringList{"0x1305" + transmit, "0x1385" + Mapping, "0x13fe 0=", "0x13ff 0=2 1=0x1 2=0x2 5=0x1"};
    QTest::newRow("lowest entry 3 is the model")
        << "1" << 1 << "Transmit SRDO" << false << QList<quint8>{0, 3}
        << QStringList{Transmit1, "0x1381" + Mapping, "0x13fe 0=", "0x13ff 0=2 1=0x3 3=0x3"};
}

void TestSrdoServiceMask::creates()
{
    QFETCH(QString, number);
    QFETCH(int, count);
    QFETCH(QString, type);
    QFETCH(bool, gfc);
    QFETCH(QList<quint8>, signatures);
    QFETCH(QStringList, objects);

    Service s([&](ObjectDataBase &db) {
        if (!signatures.isEmpty())
            addSignatures(db, signatures);
    });
    s.request(number, count, type, 25, 0, gfc);
    ScriptedPrompt prompt;
    QVERIFY(s.mask->saveData());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(s.objects(), objects);

    // Rows with their own 0x13FF have other names and values, and a row with one object holds just
    // 0x1300; there getIndices() would be empty and first() invalid.
    if (signatures.isEmpty() && objects.size() > 1) {
        // The objects come from the template with their names; each new
        // signature entry is a full copy of the first.
        const quint16 communication = s.db.getIndices(0, 0x1301, 0x1340).first();
        QCOMPARE(s.db.getIndexName(0, communication), QStringLiteral("SRDO communication parameter"));
        QCOMPARE(s.db.getIndexName(0, quint16(communication + 0x80)), QStringLiteral("SRDO mapping parameter"));
        const QList<quint8> entries = s.db.getSubIndices(0, 0x13FF, 1);
        Sub first;
        QVERIFY(s.db.getSubIndexData(0, 0x13FF, 1, first));
        QCOMPARE(first.name, QStringLiteral("SRDO$s signature"));
        for (const quint8 entry : entries) {
            Sub copy;
            QVERIFY(s.db.getSubIndexData(0, 0x13FF, entry, copy));
            QCOMPARE(copy, first);
        }
    }
    // The check box follows the fail-safe object.
    QCOMPARE(s.gfc()->isChecked(), gfc);
    QCOMPARE(s.gfc()->isEnabled(), !gfc);
}

void TestSrdoServiceMask::refusals_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("gfc");
    // With a leading 0 the number is read in base 8, where 8 is no digit; compare 07, which is
    // accepted as 7.
    QTest::newRow("08 reads octal") << "08" << 1 << false;
    QTest::newRow("empty") << "" << 1 << false;
    QTest::newRow("letters") << "ab" << 1 << false;
    QTest::newRow("0") << "0" << 1 << false;
    QTest::newRow("65") << "65" << 1 << false;
    // 63 + 3 - 1 = 65 passes the limit of 64, so the whole request is refused, including SRDOs 63
    // and 64.
    QTest::newRow("63 with count 3") << "63" << 3 << false;
    QTest::newRow("63 with count 3 and GFC") << "63" << 3 << true;
    // The count alone is allowed, but 2 + 64 - 1 = 65. The ticked box does not help: 0x1300 is not
    // created either.
    QTest::newRow("2 with count 64 and GFC") << "2" << 64 << true;
}

void TestSrdoServiceMask::refusals()
{
    QFETCH(QString, number);
    QFETCH(int, count);
    QFETCH(bool, gfc);

    // An SRDO the request would be asked about, were it not refused.
    Service s([](ObjectDataBase &db) {
        // 0x1340 is SRDO 64, which lies inside both 63 to 65 and 2 to 65, so the range check has
        // to run before the first question.
        add(db, 0x1340, object(QStringLiteral("Existing"), 9), {sub(QStringLiteral("Count"), 5, QStringLiteral("1"))});
    });
    s.request(number, count, QStringLiteral("Transmit SRDO"), 0, 0, gfc);
    // Attached after the setup, so that it counts the writes of saveData() and not those of add().
    QSignalSpy writes(&s.db, &ObjectDataBase::updateNotify);
    ScriptedPrompt prompt;
    QVERIFY(!s.mask->saveData());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(s.objects(), QStringList{"0x1340 0=1"});
}

void TestSrdoServiceMask::failSafeObject()
{
    // A line with 0x1300: the box is ticked and locked from the start, and
    // the object is neither asked about nor copied again.
    Service s([](ObjectDataBase &db) {
        // Name and value differ from the template, whose 0x1300 has an empty value, so a fresh
        // copy would show up in the checks.
        add(db, 0x1300, object(QStringLiteral("Own fail-safe"), 7, 5), {sub(QStringLiteral("Own"), 5, QStringLiteral("7"))});
    });
    QVERIFY(s.gfc()->isChecked() && !s.gfc()->isEnabled());
    s.request(QStringLiteral("2"), 1, QStringLiteral("Transmit SRDO"));
    ScriptedPrompt prompt;
    QVERIFY(s.mask->saveData());
    QCOMPARE(s.dump(0x1300), QStringLiteral("0x1300 0=7"));
    QCOMPARE(s.db.getIndexName(0, 0x1300), QStringLiteral("Own fail-safe"));
    QVERIFY(s.db.existIndex(0, 0x1302));
}

void TestSrdoServiceMask::overwriteQuestions()
{
    // SRDO 2 exists: the question comes after SRDO 1 was made, and after
    // 0x13FE and 0x13FF; Cancel keeps them and leaves SRDO 2 as it was.
    auto existing = [](ObjectDataBase &db) {
        add(db, 0x1302, object(QStringLiteral("Existing"), 9), {sub(QStringLiteral("Count"), 5, QStringLiteral("7"))});
        add(db, 0x13FE, object(QStringLiteral("Own valid"), 7, 5), {sub(QStringLiteral("Own valid"), 5, QStringLiteral("0xA5"))});
    };
    {
        Service s(existing);
        s.request(QStringLiteral("1"), 3, QStringLiteral("Transmit SRDO"), 25);
        ScriptedPrompt prompt;
        prompt.message(overwriteBox(0x1302), QMessageBox::Cancel);
        QVERIFY(!s.mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        // 0x13FF has entry 1 but none for 2 or 3: the entry is added along with its SRDO, so
        // Cancel at SRDO 2 also leaves out everything for SRDO 3. The parentheses keep the commas
        // in the braces from splitting the macro arguments.
        QCOMPARE(s.objects(), (QStringList{Transmit1, "0x1302 0=7", "0x1381" + Mapping, "0x13fe 0=0xA5", "0x13ff 0=1 1="}));
    }
    // OK replaces it; the mapping object is asked about as well.
    {
        Service s([&](ObjectDataBase &db) {
            existing(db);
            add(db, 0x1382, object(QStringLiteral("Old mapping"), 9), {sub(QStringLiteral("Count"), 5, QStringLiteral("0"))});
        });
        s.request(QStringLiteral("2"), 1, QStringLiteral("Transmit SRDO"), 25);
        ScriptedPrompt prompt;
        prompt.message(overwriteBox(0x1302), QMessageBox::Ok).message(overwriteBox(0x1382), QMessageBox::Ok);
        QVERIFY(s.mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(s.dump(0x1302), QStringLiteral("0x1302 0=6 1=1 2=25 3=0 4=254 5=0x80000000 6=0x80000000"));
        QCOMPARE(s.dump(0x1382), "0x1382" + Mapping);
        QCOMPARE(s.db.getIndexName(0, 0x1382), QStringLiteral("SRDO mapping parameter"));
    }
    // A declined fail-safe object stops before any SRDO.
    {
        Service s;
        s.request(QStringLiteral("1"), 1, QStringLiteral("Transmit SRDO"), 0, 0, true);
        // Added after the mask read the line, so the box was still free to tick. The save then
        // meets a 0x1300 that was not there at the start and has to ask, unlike in
        // failSafeObject().
        add(s.db, 0x1300, object(QStringLiteral("Made meanwhile"), 7, 5), {sub(QStringLiteral("Own"), 5)});
        ScriptedPrompt prompt;
        prompt.message(overwriteBox(0x1300), QMessageBox::Cancel);
        QVERIFY(!s.mask->saveData());
        QCOMPARE(s.objects(), QStringList{"0x1300 0="});
        // The dump cannot tell the two apart, since the template's value is empty too; the name
        // can.
        QCOMPARE(s.db.getIndexName(0, 0x1300), QStringLiteral("Made meanwhile"));
    }
}

void TestSrdoServiceMask::missingTemplate()
{
    NoTemplates none;
    // Both routes need objects.data: SRDOs 1 and 2 without the box, and 0x1300 alone with it.
    for (const bool gfc : {false, true}) {
        Service s;
        s.request(gfc ? QStringLiteral("0") : QStringLiteral("1"), 2, QStringLiteral("Transmit SRDO"), 0, 0, gfc);
        QSignalSpy writes(&s.db, &ObjectDataBase::updateNotify);
        ScriptedPrompt prompt;
        prompt.message(templateWarning(none.path("objects.data")), QMessageBox::Ok);
        // Has to precede saveData(). Qt Test fails the function if the announced message never
        // arrives, so this also checks that it is logged in each pass.
        QTest::ignoreMessage(QtDebugMsg, "SRDO Database failed");
        QVERIFY(!s.mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(writes.count(), 0);
        QVERIFY(s.objects().isEmpty());
    }
}

QTEST_MAIN(TestSrdoServiceMask)
#include "tst_srdoservicemask.moc"
