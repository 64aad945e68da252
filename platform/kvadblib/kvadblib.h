#ifndef KVADBLIB_H
#define KVADBLIB_H

// A small CAN database library: a database of messages, their signals and
// attributes, built through calls on opaque handles and written as DBC text.
// Every call returns a status (KvaDbResult): 0 on success, a negative code
// otherwise. Texts are NUL-terminated UTF-8. A handle belongs to the
// database that made it and is valid until that database is closed; the
// calls of one database must come from one thread at a time.

#include <cstddef>

#ifdef __cplusplus
extern "C" {
#endif

typedef int KvaDbResult;

enum {
    KVADB_OK = 0,
    // The call's handle is null, unknown or of a closed database.
    KVADB_BAD_HANDLE = -1,
    // An argument is out of range, of the wrong kind or a name is not
    // usable (see each call).
    KVADB_BAD_ARGUMENT = -2,
    // The file could not be written.
    KVADB_FILE_ERROR = -3,
    // The call needs what has not been made yet (a database not created,
    // an attribute definition without name, owner or type).
    KVADB_NOT_READY = -4
};

// Owners of attribute definitions.
enum {
    KVADB_OWNER_DATABASE = 1,
    KVADB_OWNER_MESSAGE = 2,
    KVADB_OWNER_SIGNAL = 4
};

// Value types of attribute definitions.
enum {
    KVADB_TYPE_INTEGER = 1,
    KVADB_TYPE_ENUMERATION = 4,
    KVADB_TYPE_STRING = 5
};

// The longest message, in bytes, that kvaDbSetMsgDlc takes (what a J1939
// transport carries); a signal must end within its bits.
#define KVADB_MAX_DLC 1785

// Representation types of kvaDbSetSignalRepresentationType.
enum {
    KVADB_SIGNAL_TYPE_SIGNED = 1,
    KVADB_SIGNAL_TYPE_UNSIGNED = 2
};

// Flag of kvaDbSetMsgId: the identifier is an extended (29-bit) one.
#define KVADB_EXTENDED_ID 0x80000000u

typedef struct KvaDbDatabase *KvaDbHandle;
typedef struct KvaDbMessage *KvaDbMsgHandle;
typedef struct KvaDbSignal *KvaDbSigHandle;
typedef struct KvaDbAttributeDefinition *KvaDbDefHandle;
typedef struct KvaDbAttribute *KvaDbAttrHandle;

// A new, not yet created database.
KvaDbResult kvaDbOpen(KvaDbHandle *db);
// Creates an empty database named after the file name `name` (its base
// name becomes the database name); `loadFile` must be null: this library
// does not read files.
KvaDbResult kvaDbCreate(KvaDbHandle db, const char *name, const char *loadFile);
// Writes the database as DBC text into the file open at the descriptor fd,
// from its start, and cuts the file to the text's length; the descriptor
// stays open. The library opens no file itself: the caller decides which
// file is written and how it is opened.
KvaDbResult kvaDbWriteFile(KvaDbHandle db, int fd);
// Releases the database with every handle it made.
KvaDbResult kvaDbClose(KvaDbHandle db);

KvaDbResult kvaDbAddAttributeDefinition(KvaDbHandle db, KvaDbDefHandle *definition);
// A name of letters, digits and "_", not beginning with a digit, and not
// used by another definition of the database.
KvaDbResult kvaDbSetAttributeDefinitionName(KvaDbDefHandle definition, const char *name);
KvaDbResult kvaDbSetAttributeDefinitionOwner(KvaDbDefHandle definition, int owner);
KvaDbResult kvaDbSetAttributeDefinitionType(KvaDbDefHandle definition, int type);
// Integer definitions: minimum <= default <= maximum.
KvaDbResult kvaDbSetAttributeDefinitionInt(KvaDbDefHandle definition, int defaultValue,
                                           int minimum, int maximum);
KvaDbResult kvaDbSetAttributeDefinitionString(KvaDbDefHandle definition, const char *defaultValue);
// Enumeration definitions: a value text (not empty, no double quote) and
// number, neither used by another value of the definition.
KvaDbResult kvaDbAddAttributeDefinitionEnum(KvaDbDefHandle definition, const char *text, int value);
// The default must be one of the definition's values.
KvaDbResult kvaDbSetAttributeDefinitionEnumDefault(KvaDbDefHandle definition, int value);

// Attributes of the database, a message or a signal; the definition's
// owner must match.
KvaDbResult kvaDbAddAttribute(KvaDbHandle db, KvaDbDefHandle definition, KvaDbAttrHandle *attribute);
KvaDbResult kvaDbAddMsgAttribute(KvaDbMsgHandle message, KvaDbDefHandle definition,
                                 KvaDbAttrHandle *attribute);
KvaDbResult kvaDbAddSignalAttribute(KvaDbSigHandle signal, KvaDbDefHandle definition,
                                    KvaDbAttrHandle *attribute);
// Integer and enumeration attributes both keep a number, whichever of the
// two calls sets it; it must lie in the range of an integer definition or
// be a value of an enumeration. Neither call sets a string attribute.
KvaDbResult kvaDbSetAttributeValueInt(KvaDbAttrHandle attribute, int value);
KvaDbResult kvaDbSetAttributeValueEnumeration(KvaDbAttrHandle attribute, int value);
// String attributes only: `length` bytes of `text`.
KvaDbResult kvaDbSetAttributeValueString(KvaDbAttrHandle attribute, const char *text, int length);

KvaDbResult kvaDbAddMsg(KvaDbHandle db, KvaDbMsgHandle *message);
// A name of letters, digits and "_", not beginning with a digit.
KvaDbResult kvaDbSetMsgName(KvaDbMsgHandle message, const char *name);
// With KVADB_EXTENDED_ID in `flags` the identifier is extended and may hold
// 29 bits (bit 31 of `id` is the same flag); else 11 bits.
KvaDbResult kvaDbSetMsgId(KvaDbMsgHandle message, unsigned int id, unsigned int flags);
KvaDbResult kvaDbSetMsgComment(KvaDbMsgHandle message, const char *comment);
// 0 to 1785 bytes.
KvaDbResult kvaDbSetMsgDlc(KvaDbMsgHandle message, int dlc);

KvaDbResult kvaDbAddSignal(KvaDbMsgHandle message, KvaDbSigHandle *signal);
// A name as for messages, not used by another signal of the message.
KvaDbResult kvaDbSetSignalName(KvaDbSigHandle signal, const char *name);
// Start bit and length (at least 1) within the 1785 bytes of a message.
KvaDbResult kvaDbSetSignalValueSize(KvaDbSigHandle signal, int startBit, int length);
KvaDbResult kvaDbSetSignalComment(KvaDbSigHandle signal, const char *comment);
// How the signal's bits are read: KVADB_SIGNAL_TYPE_UNSIGNED (a new
// signal's, written "@1+") or KVADB_SIGNAL_TYPE_SIGNED (two's complement,
// written "@1-").
KvaDbResult kvaDbSetSignalRepresentationType(KvaDbSigHandle signal, int type);

// Reading back what a database holds (for checks of what was built).
KvaDbResult kvaDbGetMsgCount(KvaDbHandle db, int *count);
KvaDbResult kvaDbGetMsgByIndex(KvaDbHandle db, int index, KvaDbMsgHandle *message);
// The identifier with bit 31 set for an extended one, and the flags.
KvaDbResult kvaDbGetMsgId(KvaDbMsgHandle message, unsigned int *id, unsigned int *flags);
// Copies the NUL-terminated name; KVADB_BAD_ARGUMENT when it does not fit.
KvaDbResult kvaDbGetMsgName(KvaDbMsgHandle message, char *buffer, size_t size);
KvaDbResult kvaDbGetSignalCount(KvaDbMsgHandle message, int *count);
KvaDbResult kvaDbGetSignalByIndex(KvaDbMsgHandle message, int index, KvaDbSigHandle *signal);
KvaDbResult kvaDbGetSignalValueSize(KvaDbSigHandle signal, int *startBit, int *length);
// The number of an integer or enumeration attribute of the message or
// signal that carries the definition named `name`; KVADB_BAD_ARGUMENT
// when none does.
KvaDbResult kvaDbGetMsgAttributeInt(KvaDbMsgHandle message, const char *name, int *value);
KvaDbResult kvaDbGetSignalAttributeInt(KvaDbSigHandle signal, const char *name, int *value);

#ifdef __cplusplus
}
#endif

#endif // KVADBLIB_H
