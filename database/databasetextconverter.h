#ifndef DATABASETEXTCONVERTER_H
#define DATABASETEXTCONVERTER_H

// The text form of a project (.qvxt): an INI file with one group per table
// that is carried (the three settings tables and their per-line copies, the
// lines, the object dictionary and the UDS services of every line). J1939,
// raw CAN, links, signals, groups and EnergyBus data are deliberately not
// part of the text form.
//
// Writing: setSqlDatabaseFile with the project's connection, setTextOutputFile
// with the path, convertSqlToText. Reading: setObjectDatabase with a newly
// created project, setTextInputfile with the path, convertTextToSql.
// A converter serves one conversion and is then destroyed.

#include <QHash>
#include <QList>
#include <QPair>
#include <QObject>
#include <QMap>
#include <QPointer>
#include <QSqlDatabase>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "projectfilestate.h"
#include "textformini.h"

class ObjectDataBase;
class QSqlRecord;
class QTextCodec;

// How the text form normalises the values of a column, by its declared
// type.
enum class TextFormColumnKind { Integer, Text, Other };

class DatabaseTextConverter : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseTextConverter(QObject *parent = nullptr);
    ~DatabaseTextConverter() override;

    // Source connection of the writer (a copy of the handle).
    void setSqlDatabaseFile(QSqlDatabase database);
    // Target project of the reader.
    void setObjectDatabase(ObjectDataBase *database);
    // New store for writing. The file at path is replaced by the written
    // text as a whole when convertSqlToText succeeds; until then an earlier
    // file there stays untouched.
    void setTextOutputFile(QString path);
    // Store for reading the file at path, in UTF-8, or in Windows-1252 when
    // the file's bytes are not valid UTF-8.
    void setTextInputfile(QString path);
    // Whether the input file reads as a project text form: readable text
    // (not empty, not UTF-16, not an SQLite file, no binary bytes) with at
    // least one group that the text form writes. reason tells why not.
    bool inputIsProjectText(QString *reason = nullptr) const;
    // Whether the input file could be opened and read; unreadableInput
    // then tells why, naming the file.
    bool inputReadable() const { return mInputReadable; }
    QString unreadableInput() const;
    // The input file as it was opened and read: its size is what was read
    // (one past the largest project file for a file that goes on past it);
    // withHash hashes the bytes read when they are a text that was taken.
    ProjectFileState inputFileState(bool withHash) const;
    // Why bytes cannot be a text form (empty when they can); codec becomes
    // the name of the encoding to read them with.
    static QString inspectTextBytes(const QByteArray &bytes, QByteArray &codec);

    // The value of an item of a settings group in the input file (its last
    // one), null when the file has none; nothing is imported.
    QString inputSetting(const QString &group, const QString &item) const;

    // Normalises the source and writes the text form. False when there is no
    // store or the file could not be written (lastError tells why).
    bool convertSqlToText();
    // The file at the output path must still be the one state describes
    // when the text replaces it; convertSqlToText refuses otherwise.
    void setExpectedOutputFile(const ProjectFileState &state);
    // How long the replacement of the file waits for another save's lock
    // (ProjectFileWriter::setLockWait).
    void setOutputLockWait(int milliseconds) { mOutputLockWaitMs = milliseconds; }
    // Whether convertSqlToText refused because that file had changed.
    bool outputFileChanged() const;
    // The file that convertSqlToText put in place.
    ProjectFileState writtenOutputFile() const;
    // NULL or empty integer cells become 0, NULL or blank text cells the
    // empty text, in every table of the source.
    void fixAllDefaultValues();
    // The same for one table.
    void fixDefaultValues(const QString &table);
    // The same for the given columns of the table only (all of them for
    // none), each with whether it may hold texts of white space only (or
    // else only NULL and empty cells to normalise).
    void fixDefaultValues(const QString &table, const QHash<QString, bool> &columns);
    // Fills the target project from the text form. False when there is no
    // store or no target, or when the input file is missing, unreadable or
    // no project text form (lastError tells why); nothing is imported then.
    // False too when the project refused a value of the file (lastError
    // names its group and key); the target then holds part of the file.
    bool convertTextToSql();

    // Writers of one table each.
    void handleDescriptionSettings(const QString &table);
    void handleGeneralSettings(const QString &table);
    void handleMiscSettings(const QString &table);
    void handleNodes(const QString &table);
    void handleObjects(const QString &table);
    void handleSubObjects(const QString &table);
    // A line's UDS services: one sub-group per service id ("0x22").
    void handleUDSSettings(const QString &table);
    // Fallback: the table's last row as keys of a group named after it.
    void printTable(const QString &table);

    // Text of a string id in the source's pool; empty when there is none.
    QString getString(int id) const;

    // Readers of the groups.
    bool importNodes();
    void importDescriptionSettings();
    void importGeneralSettings();
    void importMiscSettings();
    void importObjects(QString group);
    void importSubObjects(QString group);
    void importUDSSettings(const QString &group);
    // A per-line copy of a settings table (GeneralSettings<N>,
    // DescriptionSettings<N>).
    void importSettingsCopy(const QString &group, const QString &base);

    // The kinds of data (as the user calls them, in table order) that the
    // project at source holds beyond what project and line creation put into
    // reference, a new project with the same lines, and that the text form
    // does not keep. The reference is given as notKeptRows read it.
    using NotKeptRows = QHash<QString, QStringList>;
    static QStringList dataNotKept(const QSqlDatabase &source, const NotKeptRows &reference);
    // The rows of each table of database that dataNotKept compares.
    static NotKeptRows notKeptRows(const QSqlDatabase &database);

    // Why the last conversion returned false; empty after a success.
    QString lastError() const;

private:
    // Keys of one section in the order of the file (sorted by their text),
    // each with its last value.
    using SectionKeys = QMap<QString, QVariant>;
    void writeSettingsTable(const QString &table);
    // Whether the writer hands the table to handleObjects or
    // handleSubObjects.
    static bool isObjectTable(const QString &table);
    // Adds a key as the INI store files it: its levels normalised, the
    // first level naming the section (none: the root section).
    void addKey(const QString &group, const QString &key, const QVariant &value);
    // Streams the rows of an object table in the order of their keys'
    // texts; false (nothing written) when a key is no integer of 32 bits
    // or the connection is not SQLite's own.
    bool streamObjectTable(const QString &table, bool subObjects);
    // Writes the rows of one object table for streamObjectTable.
    class ObjectTableStream;
    // Writes the sections gathered so far whose names sort before name
    // (all of them for a null name).
    void writeGatheredSections(const QString &before);
    // Calls visit(key below the group, value) for every key of a top-level
    // group, in the order of the file.
    template <typename Visit>
    void forEachKey(const QString &group, Visit visit) const;
    // Reads the group of an object table (Objects<N> or SubObjects<N>).
    void importObjectTable(const QString &group, bool subObjects);
    void importSettingsGroup(const QString &group, bool (ObjectDataBase::*setter)(const QString &, const QString &));
    // Notes the first item of the file ("[group] key") whose value the
    // project refused, with the database's reason; the reading stops.
    void noteRefused(const QString &item);
    // The same for a value the reader itself refuses, for reason.
    void noteRefused(const QString &item, const QString &reason);
    // Names and declared types of a source table's columns, in table order
    // (empty when unreadable).
    QList<QPair<QString, QString>> tableColumns(const QString &table) const;
    // Notes the first reason why the text form cannot be written as the
    // project holds it; the file is then not put in place.
    void noteUnwritable(const QString &reason);
    // Reads the whole string pool of the source once for the writer.
    void loadStrings();
    // Whether the text of the pool's id can be written for the column of
    // row; notes why not otherwise (its bytes are no text).
    bool pooledTextWritable(int id, const QString &row, const QString &column);
    // Notes the first cell of a table whose bytes the text form cannot
    // write (a blob or no UTF-8 text where a text or number belongs), its
    // row named by rowName from the values of the key columns; false when
    // one was found.
    bool checkCellsAreText(const QString &table, const QStringList &keyColumns,
                           const std::function<QString(const QVariantList &keys)> &rowName);
    // A text of the pool in the file's notation of a value.
    const QByteArray &escapedString(int id);
    // How each column of a source table is normalised, by name or for the
    // fields of a record.
    QHash<QString, TextFormColumnKind> columnKinds(const QString &table) const;
    QVector<TextFormColumnKind> columnKinds(const QString &table, const QSqlRecord &record) const;

    QSqlDatabase mSqlDatabase;
    QPointer<ObjectDataBase> mObjectDataBase;

    // The file being written while convertSqlToText runs, and the keys of
    // the small sections waiting for their place in it.
    TextFormIni::Writer *mWriter = nullptr;
    QMap<QString, SectionKeys> mGathered;
    QTextCodec *mCodec = nullptr;
    // The text read, split into sections.
    TextFormIni::Reader mReader;
    bool mHasInput = false;

    // The file written; its replacement takes its place only once it is
    // complete.
    QString mOutputPath;
    ProjectFileState mExpectedOutput;
    // -1: the wait of ProjectFileWriter.
    int mOutputLockWaitMs = -1;
    ProjectFileState mWrittenOutput;
    bool mOutputChanged = false;
    // Input file checked when the input store was made.
    QString mInputPath;
    bool mInputReadable = false;
    // Why it could not be opened or read (the reading layer's text), and
    // what was opened.
    QString mInputError;
    ProjectFileState mInputState;
    // Why the input file's bytes are no text form; empty when they can be.
    QString mInputProblem;
    QString mLastError;
    // The item whose value the project refused while reading, and why.
    QString mRefusedItem;
    QString mRefusedReason;
    // Set when rows of a table could not be read while writing the text
    // form; the file is then not put in place.
    QString mReadError;
    // The source's string pool while a conversion writes.
    QHash<int, QString> mStrings;
    QHash<int, QByteArray> mEscapedStrings;
    // Ids of the pool whose bytes are no text, and whether they are a blob.
    QHash<int, bool> mNonTextStrings;
    bool mStringsLoaded = false;
};

#endif // DATABASETEXTCONVERTER_H
