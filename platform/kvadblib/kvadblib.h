#ifndef KVADBLIB_H
#define KVADBLIB_H

// A small CAN database library: a database of messages, their signals and
// attributes, built through calls on opaque handles and written as DBC text.
// Every call returns a status (KvaDbStatus): 0 on success, a negative code
// otherwise. Texts are NUL-terminated UTF-8. A handle belongs to the
// database that made it and is valid until that database is closed; the
// calls of one database must come from one thread at a time.

#include <cstddef>

#ifdef __cplusplus
extern "C" {
#endif

typedef int KvaDbStatus;

enum {
    kvaDbOK = 0,
    // The call's handle is null, unknown or of a closed database.
    kvaDbErr_BadHandle = -1,
    // An argument is out of range, of the wrong kind or a name is not
    // usable (see each call).
    kvaDbErr_BadArgument = -2,
    // A file could not be opened or written.
    kvaDbErr_File = -3,
    // The call needs what has not been made yet (a database not created,
    // an attribute definition without name, owner or type).
    kvaDbErr_NotReady = -4
};

// Owners of attribute definitions.
enum {
    kvaDbOwnerDatabase = 1,
    kvaDbOwnerMessage = 2,
    kvaDbOwnerSignal = 4
};

// Value types of attribute definitions.
enum {
    kvaDbTypeInteger = 1,
    kvaDbTypeEnumeration = 4,
    kvaDbTypeString = 5
};

// Flag of kvaDbSetMsgId: the identifier is an extended (29-bit) one.
#define KVADB_MSG_EXT 0x80000000u

typedef struct KvaDbDatabase *KvaDbHnd;
typedef struct KvaDbMessage *KvaDbMessageHnd;
typedef struct KvaDbSignal *KvaDbSignalHnd;
typedef struct KvaDbAttributeDefinition *KvaDbAttributeDefHnd;
typedef struct KvaDbAttribute *KvaDbAttributeHnd;

// A new, not yet created database.
KvaDbStatus kvaDbOpen(KvaDbHnd *db);
// Creates an empty database named after the file name `name` (its base
// name becomes the database name); `loadFile` must be null: this library
// does not read files.
KvaDbStatus kvaDbCreate(KvaDbHnd db, const char *name, const char *loadFile);
// Writes the database as DBC text. The file is replaced only when the
// whole text has been written.
KvaDbStatus kvaDbWriteFile(KvaDbHnd db, const char *fileName);
// Releases the database with every handle it made.
KvaDbStatus kvaDbClose(KvaDbHnd db);

KvaDbStatus kvaDbAddAttributeDefinition(KvaDbHnd db, KvaDbAttributeDefHnd *definition);
// A name of letters, digits and "_", not beginning with a digit, and not
// used by another definition of the database.
KvaDbStatus kvaDbSetAttributeDefinitionName(KvaDbAttributeDefHnd definition, const char *name);
KvaDbStatus kvaDbSetAttributeDefinitionOwner(KvaDbAttributeDefHnd definition, int owner);
KvaDbStatus kvaDbSetAttributeDefinitionType(KvaDbAttributeDefHnd definition, int type);
// Integer definitions: minimum <= default <= maximum.
KvaDbStatus kvaDbSetAttributeDefinitionInt(KvaDbAttributeDefHnd definition, int defaultValue,
                                           int minimum, int maximum);
KvaDbStatus kvaDbSetAttributeDefinitionString(KvaDbAttributeDefHnd definition, const char *defaultValue);
// Enumeration definitions: a value text (not empty, no double quote) and
// number, neither used by another value of the definition.
KvaDbStatus kvaDbAddAttributeDefinitionEnum(KvaDbAttributeDefHnd definition, const char *text, int value);
// The default must be one of the definition's values.
KvaDbStatus kvaDbSetAttributeDefinitionEnumDefault(KvaDbAttributeDefHnd definition, int value);

// Attributes of the database, a message or a signal; the definition's
// owner must match.
KvaDbStatus kvaDbAddAttribute(KvaDbHnd db, KvaDbAttributeDefHnd definition, KvaDbAttributeHnd *attribute);
KvaDbStatus kvaDbAddMsgAttribute(KvaDbMessageHnd message, KvaDbAttributeDefHnd definition,
                                 KvaDbAttributeHnd *attribute);
KvaDbStatus kvaDbAddSignalAttribute(KvaDbSignalHnd signal, KvaDbAttributeDefHnd definition,
                                    KvaDbAttributeHnd *attribute);
// Integer and enumeration attributes both keep a number, whichever of the
// two calls sets it; it must lie in the range of an integer definition or
// be a value of an enumeration. Neither call sets a string attribute.
KvaDbStatus kvaDbSetAttributeValueInt(KvaDbAttributeHnd attribute, int value);
KvaDbStatus kvaDbSetAttributeValueEnumeration(KvaDbAttributeHnd attribute, int value);
// String attributes only: `length` bytes of `text`.
KvaDbStatus kvaDbSetAttributeValueString(KvaDbAttributeHnd attribute, const char *text, int length);

KvaDbStatus kvaDbAddMsg(KvaDbHnd db, KvaDbMessageHnd *message);
// A name of letters, digits and "_", not beginning with a digit.
KvaDbStatus kvaDbSetMsgName(KvaDbMessageHnd message, const char *name);
// With KVADB_MSG_EXT in `flags` the identifier is extended and may hold
// 29 bits (bit 31 of `id` is the same flag); else 11 bits.
KvaDbStatus kvaDbSetMsgId(KvaDbMessageHnd message, unsigned int id, unsigned int flags);
KvaDbStatus kvaDbSetMsgComment(KvaDbMessageHnd message, const char *comment);
// 0 to 1785 bytes.
KvaDbStatus kvaDbSetMsgDlc(KvaDbMessageHnd message, int dlc);

KvaDbStatus kvaDbAddSignal(KvaDbMessageHnd message, KvaDbSignalHnd *signal);
// A name as for messages, not used by another signal of the message.
KvaDbStatus kvaDbSetSignalName(KvaDbSignalHnd signal, const char *name);
// Start bit and length (at least 1) within the 1785 bytes of a message.
KvaDbStatus kvaDbSetSignalValueSize(KvaDbSignalHnd signal, int startBit, int length);
KvaDbStatus kvaDbSetSignalComment(KvaDbSignalHnd signal, const char *comment);

// Reading back what a database holds (for checks of what was built).
KvaDbStatus kvaDbGetMsgCount(KvaDbHnd db, int *count);
KvaDbStatus kvaDbGetMsgByIndex(KvaDbHnd db, int index, KvaDbMessageHnd *message);
// The identifier with bit 31 set for an extended one, and the flags.
KvaDbStatus kvaDbGetMsgId(KvaDbMessageHnd message, unsigned int *id, unsigned int *flags);
// Copies the NUL-terminated name; kvaDbErr_BadArgument when it does not fit.
KvaDbStatus kvaDbGetMsgName(KvaDbMessageHnd message, char *buffer, size_t size);
KvaDbStatus kvaDbGetSignalCount(KvaDbMessageHnd message, int *count);
KvaDbStatus kvaDbGetSignalByIndex(KvaDbMessageHnd message, int index, KvaDbSignalHnd *signal);
KvaDbStatus kvaDbGetSignalValueSize(KvaDbSignalHnd signal, int *startBit, int *length);
// The number of an integer or enumeration attribute of the message or
// signal that carries the definition named `name`; kvaDbErr_BadArgument
// when none does.
KvaDbStatus kvaDbGetMsgAttributeInt(KvaDbMessageHnd message, const char *name, int *value);
KvaDbStatus kvaDbGetSignalAttributeInt(KvaDbSignalHnd signal, const char *name, int *value);

#ifdef __cplusplus
}
#endif

#endif // KVADBLIB_H
