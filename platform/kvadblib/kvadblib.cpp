/*
 * Builds a CAN database in memory through a handle interface and writes it out as DBC text. A
 * handle is the address of an object that the KvaDbDatabase owns directly or through a message or
 * signal, or of the database itself; sLive records these objects, and functions taking a handle
 * look it up there before following it. A database is opened with kvaDbOpen and named with
 * kvaDbCreate before it accepts definitions and messages or can be written. An attribute
 * definition needs a name and a type before attributes are made from it. kvaDbClose frees the
 * whole tree at once.
 */
#include "kvadblib.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

// ---------------------------------------------------------------------------
// The objects behind the handles
// ---------------------------------------------------------------------------

struct KvaDbAttributeDefinition
{
    // Back pointer to the owning database; addAttribute uses it to refuse a definition that
    // belongs to another one.
    KvaDbDatabase *db = nullptr;
    std::string name;
    int owner = 0;
    // 0 counts as not chosen yet: such a definition is left out of the DBC text and addAttribute
    // refuses it.
    int type = 0;
    int intDefault = 0;
    int minimum = 0;
    int maximum = 0;
    // Until a range is set, setNumber accepts any int for an integer attribute.
    bool rangeSet = false;
    std::string textDefault;
    std::vector<std::string> enumTexts; // position = value number
    int enumDefault = 0;
    bool enumDefaultSet = false;
};

struct KvaDbAttribute
{
    // Not owned. The definition belongs to the database and lives until kvaDbClose, so the pointer
    // holds as long as the attribute does.
    KvaDbAttributeDefinition *definition = nullptr;
    // While false, number and text are ignored and the definition's default applies, both in the
    // DBC text and when a number is read back.
    bool set = false;
    int number = 0;
    std::string text;
};

struct KvaDbSignal
{
    // Not owned; the message owns the signal and outlives it. The signal reaches its database
    // through this pointer.
    KvaDbMessage *message = nullptr;
    std::string name;
    int startBit = 0;
    int length = 1;
    bool isSigned = false;
    std::string comment;
    std::vector<std::unique_ptr<KvaDbAttribute>> attributes;
};

struct KvaDbMessage
{
    KvaDbDatabase *db = nullptr;
    std::string name;
    // The identifier without the extended flag, which is held in the next field; rawId joins the
    // two.
    unsigned int id = 0;
    bool extended = false;
    int dlc = 8;
    std::string comment;
    // Held by unique_ptr so that a signal keeps its address while the vector grows; the handles
    // and sLive depend on that.
    std::vector<std::unique_ptr<KvaDbSignal>> signalList;
    std::vector<std::unique_ptr<KvaDbAttribute>> attributes;
};

struct KvaDbDatabase
{
    // Set by kvaDbCreate; until then definitions, messages and writing are refused with
    // KVADB_NOT_READY.
    bool created = false;
    std::string name;
    std::vector<std::unique_ptr<KvaDbAttributeDefinition>> definitions;
    std::vector<std::unique_ptr<KvaDbAttribute>> attributes;
    std::vector<std::unique_ptr<KvaDbMessage>> messages;
};

namespace {

const int MaxDlc = KVADB_MAX_DLC;
// Upper limit for a signal's start bit plus length, at eight bits per data byte.
const int MaxBits = MaxDlc * 8;

enum class Kind { Database, Message, Signal, Definition, Attribute };

// Every live object by address, so that a null, stale or foreign handle is
// refused instead of being followed.
std::mutex sMutex;
// The kind keeps a signal handle from being taken for a message, and the database pointer lets
// kvaDbClose find all objects that go with it.
std::map<const void *, std::pair<Kind, KvaDbDatabase *>> sLive;

void enrol(const void *object, Kind kind, KvaDbDatabase *db)
{
    std::lock_guard<std::mutex> lock(sMutex);
    sLive[object] = {kind, db};
}

// Looks up the address without reading the object, so it can be asked about a handle whose object
// is already freed. The mutex guards the map alone, not the objects, so callers must order their
// calls on one database themselves.
template <typename T>
bool isLive(const T *object, Kind kind)
{
    if (!object)
        return false;
    std::lock_guard<std::mutex> lock(sMutex);
    const auto it = sLive.find(object);
    return it != sLive.end() && it->second.first == kind;
}

// Accepts a letter or underscore followed by letters, digits and underscores. "Speed_1" passes;
// "1Speed", "a b", an empty and a null name fail. The ranges are compared directly, so the locale
// has no influence.
bool isIdentifier(const char *name)
{
    if (!name || !*name || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char *c = name; *c; ++c) {
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')
            || *c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Shared by the functions that attach an attribute to a database, message or signal; each passes
// its object's list and the owner kind that list stands for. The list takes ownership, and the
// caller gets a plain pointer as handle.
KvaDbResult addAttribute(KvaDbDatabase *db, std::vector<std::unique_ptr<KvaDbAttribute>> &list, int owner,
                         KvaDbDefHandle definition, KvaDbAttrHandle *attribute)
{
    if (!attribute)
        return KVADB_BAD_ARGUMENT;
    // The liveness test has to come first, because definition->db may be read only for a known
    // object.
    if (!isLive(definition, Kind::Definition) || definition->db != db)
        return KVADB_BAD_HANDLE;
    if (definition->name.empty() || definition->type == 0)
        return KVADB_NOT_READY;
    // A definition made for messages, for example, cannot be attached to a signal.
    if (definition->owner != owner)
        return KVADB_BAD_ARGUMENT;
    // One value per definition and object: a second add gives the first.
    for (const auto &existing : list) {
        if (existing->definition == definition) {
            *attribute = existing.get();
            // A value set earlier is kept, so adding again works as a lookup.
            return KVADB_OK;
        }
    }
    auto created = std::make_unique<KvaDbAttribute>();
    created->definition = definition;
    *attribute = created.get();
    enrol(created.get(), Kind::Attribute, db);
    // The move hands over ownership without changing the object's address, so the handle given out
    // above stays valid.
    list.push_back(std::move(created));
    return KVADB_OK;
}

// Serves integer and enumeration attributes alike; the definition's type picks the check. With the
// enumeration texts Off and On, 0 and 1 pass and 2 is refused. A refused value leaves the former
// one in place, and a string attribute takes no number.
KvaDbResult setNumber(KvaDbAttrHandle attribute, int value)
{
    if (!isLive(attribute, Kind::Attribute))
        return KVADB_BAD_HANDLE;
    const KvaDbAttributeDefinition *d = attribute->definition;
    if (d->type == KVADB_TYPE_INTEGER) {
        if (d->rangeSet && (value < d->minimum || value > d->maximum))
            return KVADB_BAD_ARGUMENT;
    } else if (d->type == KVADB_TYPE_ENUMERATION) {
        if (value < 0 || value >= int(d->enumTexts.size()))
            return KVADB_BAD_ARGUMENT;
    } else {
        return KVADB_BAD_ARGUMENT;
    }
    attribute->number = value;
    attribute->set = true;
    return KVADB_OK;
}

// Copies the text, so the caller may release its buffer afterwards. An empty text is accepted;
// null leaves the target unchanged.
KvaDbResult setText(std::string &target, const char *text)
{
    if (!text)
        return KVADB_BAD_ARGUMENT;
    target = text;
    return KVADB_OK;
}

// ---------------------------------------------------------------------------
// DBC text
// ---------------------------------------------------------------------------

// A quoted text: '\' and '"' escaped; line breaks, in any form, become line
// feeds, so a comment goes on on the next line.
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The text say "hi" thus becomes "say \"hi\"" including the outer quotes.
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += '\n';
            // A carriage return and line feed pair counts as one break, so its second half is
            // skipped; otherwise a blank line would appear in the comment.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The BO_, CM_ and BA_ lines have no separate field for the frame format, so an extended
// identifier carries the flag inside its number. All lines about a message must use this same
// number to refer to it.
std::string rawId(const KvaDbMessage &m)
{
    return std::to_string(m.extended ? (m.id | KVADB_EXTENDED_ID) : m.id);
}

// The trailing blank is part of the result, so a database definition, which has no keyword, adds
// nothing to the line.
std::string objectKeyword(int owner)
{
    switch (owner) {
    case KVADB_OWNER_MESSAGE:
        return "BO_ ";
    case KVADB_OWNER_SIGNAL:
        return "SG_ ";
    default:
        return std::string();
    }
}

// Pass null for the attribute to get the default itself, as defaultLine does; an attribute that
// was never set gives the same text. An enumeration is given as its position number, not as its
// text.
std::string valueText(const KvaDbAttributeDefinition &d, const KvaDbAttribute *a)
{
    switch (d.type) {
    case KVADB_TYPE_STRING:
        return quoted(a && a->set ? a->text : d.textDefault);
    case KVADB_TYPE_ENUMERATION:
        return std::to_string(a && a->set ? a->number : d.enumDefault);
    default:
        return std::to_string(a && a->set ? a->number : d.intDefault);
    }
}

// An integer definition named Cycle, owned by messages and with the range 0 to 100, gives: BA_DEF_
// BO_ "Cycle" INT 0 100;
std::string definitionLines(const KvaDbAttributeDefinition &d)
{
    std::string line = "BA_DEF_ " + objectKeyword(d.owner) + quoted(d.name) + ' ';
    switch (d.type) {
    case KVADB_TYPE_INTEGER:
        line += "INT " + std::to_string(d.minimum) + ' ' + std::to_string(d.maximum) + ";\n";
        break;
    case KVADB_TYPE_ENUMERATION:
        line += "ENUM ";
        for (size_t i = 0; i < d.enumTexts.size(); ++i)
            line += (i ? "," : "") + quoted(d.enumTexts[i]);
        line += ";\n";
        break;
    default:
        line += "STRING;\n";
        break;
    }
    return line;
}

std::string defaultLine(const KvaDbAttributeDefinition &d)
{
    std::string value;
    if (d.type == KVADB_TYPE_ENUMERATION) {
        // Enumeration defaults are written as the value's text.
        const size_t i = size_t(d.enumDefault);
        // With the texts Off and On, a default of 1 is written as "On", while a BA_ line for the
        // same value holds 1. An enumeration without texts gives an empty quoted text.
        value = quoted(i < d.enumTexts.size() ? d.enumTexts[i] : std::string());
    } else {
        value = valueText(d, nullptr);
    }
    return "BA_DEF_DEF_ " + quoted(d.name) + ' ' + value + ";\n";
}

// Writes messages with their signals first, then comments, definitions, defaults and attribute
// values, so that an object or definition stands in the text before the lines that refer to it.
// Within a section the order is that of the add calls.
std::string dbcText(const KvaDbDatabase &db)
{
    std::string t = "VERSION \"\"\n\n\nNS_ :\n";
    for (const char *ns : {"NS_DESC_", "CM_", "BA_DEF_", "BA_", "VAL_", "CAT_DEF_", "CAT_", "FILTER",
                           "BA_DEF_DEF_", "EV_DATA_", "ENVVAR_DATA_", "SGTYPE_", "SGTYPE_VAL_",
                           "BA_DEF_SGTYPE_", "BA_SGTYPE_", "SIG_TYPE_REF_", "VAL_TABLE_", "SIG_GROUP_",
                           "SIG_VALTYPE_", "SIGTYPE_VALTYPE_", "BO_TX_BU_", "BA_DEF_REL_", "BA_REL_",
                           "BA_DEF_DEF_REL_", "BU_SG_REL_", "BU_EV_REL_", "BU_BO_REL_", "SG_MUL_VAL_"})
        t += std::string("\t") + ns + '\n';
    // The model holds no nodes, so BU_ stays empty and the lines below name Vector__XXX, the DBC
    // placeholder, as sender and receiver.
    t += "\nBS_:\n\nBU_:\n\n\n";

    for (size_t i = 0; i < db.messages.size(); ++i) {
        const KvaDbMessage &m = *db.messages[i];
        // The BO_ line needs a name, so an unnamed message is called after its position: the third
        // one becomes Message_2.
        const std::string name = m.name.empty() ? "Message_" + std::to_string(i) : m.name;
        t += "BO_ " + rawId(m) + ' ' + name + ": " + std::to_string(m.dlc) + " Vector__XXX\n";
        for (size_t s = 0; s < m.signalList.size(); ++s) {
            const KvaDbSignal &sg = *m.signalList[s];
            const std::string sname = sg.name.empty() ? "Signal_" + std::to_string(s) : sg.name;
            // Start bit 8 and length 16, unsigned, give 8|16@1+, where @1 stands for little-endian
            // byte order and the sign for the value type. Factor 1, offset 0 and the range [0|0]
            // are fixed, because the model stores no scaling.
            t += " SG_ " + sname + " : " + std::to_string(sg.startBit) + '|' + std::to_string(sg.length)
                + (sg.isSigned ? "@1-" : "@1+") + " (1,0) [0|0] \"\" Vector__XXX\n";
        }
        t += '\n';
    }
    t += '\n';

    for (const auto &m : db.messages) {
        if (!m->comment.empty())
            t += "CM_ BO_ " + rawId(*m) + ' ' + quoted(m->comment) + ";\n";
        for (const auto &sg : m->signalList) {
            if (!sg->comment.empty())
                t += "CM_ SG_ " + rawId(*m) + ' ' + sg->name + ' ' + quoted(sg->comment) + ";\n";
        }
    }
    for (const auto &d : db.definitions) {
        // addAttribute refuses the same incomplete definitions, so the attribute lines further
        // down need no such test.
        if (!d->name.empty() && d->type != 0)
            t += definitionLines(*d);
    }
    for (const auto &d : db.definitions) {
        if (!d->name.empty() && d->type != 0)
            t += defaultLine(*d);
    }
    // Attributes that were added but never set are written too, with the default as their value.
    for (const auto &a : db.attributes)
        t += "BA_ " + quoted(a->definition->name) + ' ' + valueText(*a->definition, a.get()) + ";\n";
    for (const auto &m : db.messages) {
        for (const auto &a : m->attributes)
            t += "BA_ " + quoted(a->definition->name) + " BO_ " + rawId(*m) + ' '
                + valueText(*a->definition, a.get()) + ";\n";
        for (const auto &sg : m->signalList) {
            for (const auto &a : sg->attributes)
                t += "BA_ " + quoted(a->definition->name) + " SG_ " + rawId(*m) + ' ' + sg->name + ' '
                    + valueText(*a->definition, a.get()) + ";\n";
        }
    }
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Database
// ---------------------------------------------------------------------------

KvaDbResult kvaDbOpen(KvaDbHandle *db)
{
    if (!db)
        return KVADB_BAD_ARGUMENT;
    *db = new KvaDbDatabase;
    // The database is entered as its own owner, so kvaDbClose removes its entry together with
    // those of its contents.
    enrol(*db, Kind::Database, *db);
    return KVADB_OK;
}

// Names the database and makes it ready for content. loadFile must be null, as no existing file is
// read here. A second call only changes the name and keeps the contents.
KvaDbResult kvaDbCreate(KvaDbHandle db, const char *name, const char *loadFile)
{
    if (!isLive(db, Kind::Database))
        return KVADB_BAD_HANDLE;
    if (!name || loadFile)
        return KVADB_BAD_ARGUMENT;
    std::string base = name;
    // Keeps what follows the last slash or backslash: "out/car.dbc" becomes "car.dbc". A name
    // without either is taken whole.
    const size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base.erase(0, slash + 1);
    db->name = base;
    db->created = true;
    return KVADB_OK;
}

// The descriptor stays open and belongs to the caller. It must be writable and seekable, because
// pwrite takes an explicit offset; the descriptor's own position does not move. After
// KVADB_FILE_ERROR the file may hold only part of the new text.
KvaDbResult kvaDbWriteFile(KvaDbHandle db, int fd)
{
    if (!isLive(db, Kind::Database))
        return KVADB_BAD_HANDLE;
    if (fd < 0)
        return KVADB_BAD_ARGUMENT;
    if (!db->created)
        return KVADB_NOT_READY;
    const std::string text = dbcText(*db);
    // From the file's start, whatever was written before; what is left of
    // a longer earlier text is cut off.
    size_t done = 0;
    while (done < text.size()) {
        // pwrite may take fewer bytes than offered. If 600 of 1000 bytes are taken, the next round
        // writes the other 400 at offset 600.
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, off_t(done));
        // A call interrupted by a signal before writing anything is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too, since done would not advance and the loop might not
        // end.
        if (n <= 0)
            return KVADB_FILE_ERROR;
        done += size_t(n);
    }
    return ::ftruncate(fd, off_t(text.size())) == 0 ? KVADB_OK : KVADB_FILE_ERROR;
}

// Ends the database and all handles obtained from it. Using one of them afterwards, or closing a
// second time, finds no entry in sLive.
KvaDbResult kvaDbClose(KvaDbHandle db)
{
    if (!isLive(db, Kind::Database))
        return KVADB_BAD_HANDLE;
    {
        // The entries go before the objects are freed, so that isLive does not confirm an address
        // whose object is gone. The braces release the mutex before the delete.
        std::lock_guard<std::mutex> lock(sMutex);
        for (auto it = sLive.begin(); it != sLive.end();) {
            if (it->second.second == db)
                it = sLive.erase(it);
            else
                ++it;
        }
    }
    // The unique_ptr lists free the messages, signals, definitions and attributes along with the
    // database.
    delete db;
    return KVADB_OK;
}

// ---------------------------------------------------------------------------
// Attribute definitions
// ---------------------------------------------------------------------------

KvaDbResult kvaDbAddAttributeDefinition(KvaDbHandle db, KvaDbDefHandle *definition)
{
    if (!isLive(db, Kind::Database))
        return KVADB_BAD_HANDLE;
    if (!definition)
        return KVADB_BAD_ARGUMENT;
    if (!db->created)
        return KVADB_NOT_READY;
    // Starts without name and type; both must be set before addAttribute accepts it.
    auto created = std::make_unique<KvaDbAttributeDefinition>();
    created->db = db;
    *definition = created.get();
    enrol(created.get(), Kind::Definition, db);
    db->definitions.push_back(std::move(created));
    return KVADB_OK;
}

// The name must be unique within the database, because the DBC lines refer to a definition by name
// alone. Giving a definition its present name again is accepted.
KvaDbResult kvaDbSetAttributeDefinitionName(KvaDbDefHandle definition, const char *name)
{
    if (!isLive(definition, Kind::Definition))
        return KVADB_BAD_HANDLE;
    if (!isIdentifier(name))
        return KVADB_BAD_ARGUMENT;
    for (const auto &other : definition->db->definitions) {
        if (other.get() != definition && other->name == name)
            return KVADB_BAD_ARGUMENT;
    }
    definition->name = name;
    return KVADB_OK;
}

// The owner decides which of the add functions accepts the definition. Set it before adding
// attributes, as those already attached are not checked again.
KvaDbResult kvaDbSetAttributeDefinitionOwner(KvaDbDefHandle definition, int owner)
{
    if (!isLive(definition, Kind::Definition))
        return KVADB_BAD_HANDLE;
    if (owner != KVADB_OWNER_DATABASE && owner != KVADB_OWNER_MESSAGE && owner != KVADB_OWNER_SIGNAL)
        return KVADB_BAD_ARGUMENT;
    definition->owner = owner;
    return KVADB_OK;
}

// Comes before the calls that set a default or add enumeration texts, since these test the type.
// It should not change once attributes exist, because their stored values are read according to
// it.
KvaDbResult kvaDbSetAttributeDefinitionType(KvaDbDefHandle definition, int type)
{
    if (!isLive(definition, Kind::Definition))
        return KVADB_BAD_HANDLE;
    if (type != KVADB_TYPE_INTEGER && type != KVADB_TYPE_ENUMERATION && type != KVADB_TYPE_STRING)
        return KVADB_BAD_ARGUMENT;
    definition->type = type;
    return KVADB_OK;
}

// Requires the integer type and minimum <= default <= maximum. A default of 5 with the range 0 to
// 10 is accepted; 11 is refused and nothing changes.
KvaDbResult kvaDbSetAttributeDefinitionInt(KvaDbDefHandle definition, int defaultValue, int minimum,
                                           int maximum)
{
    if (!isLive(definition, Kind::Definition))
        return KVADB_BAD_HANDLE;
    if (definition->type != KVADB_TYPE_INTEGER || minimum > maximum || defaultValue < minimum
        || defaultValue > maximum)
        return KVADB_BAD_ARGUMENT;
    definition->intDefault = defaultValue;
    definition->minimum = minimum;
    definition->maximum = maximum;
    definition->rangeSet = true;
    return KVADB_OK;
}

KvaDbResult kvaDbSetAttributeDefinitionString(KvaDbDefHandle definition, const char *defaultValue)
{
    if (!isLive(definition, Kind::Definition))
        return KVADB_BAD_HANDLE;
    if (definition->type != KVADB_TYPE_STRING)
        return KVADB_BAD_ARGUMENT;
    return setText(definition->textDefault, defaultValue);
}

// The first text must come with value 0 and the next with 1; passing 2 directly after the first is
// refused.
KvaDbResult kvaDbAddAttributeDefinitionEnum(KvaDbDefHandle definition, const char *text, int value)
{
    if (!isLive(definition, Kind::Definition))
        return KVADB_BAD_HANDLE;
    // DBC lists the values of an enumeration by position, so the numbers
    // come in order from 0; texts may repeat ("reserved").
    if (definition->type != KVADB_TYPE_ENUMERATION || !text || !*text || std::strchr(text, '"')
        || value != int(definition->enumTexts.size()))
        return KVADB_BAD_ARGUMENT;
    definition->enumTexts.emplace_back(text);
    return KVADB_OK;
}

// Call this after adding the texts: with two of them only 0 and 1 are valid. Without this call the
// default is 0, the first text.
KvaDbResult kvaDbSetAttributeDefinitionEnumDefault(KvaDbDefHandle definition, int value)
{
    if (!isLive(definition, Kind::Definition))
        return KVADB_BAD_HANDLE;
    if (definition->type != KVADB_TYPE_ENUMERATION || value < 0 || value >= int(definition->enumTexts.size()))
        return KVADB_BAD_ARGUMENT;
    definition->enumDefault = value;
    definition->enumDefaultSet = true;
    return KVADB_OK;
}

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------

KvaDbResult kvaDbAddAttribute(KvaDbHandle db, KvaDbDefHandle definition, KvaDbAttrHandle *attribute)
{
    if (!isLive(db, Kind::Database))
        return KVADB_BAD_HANDLE;
    // No test of created is needed, because a definition of this database can exist only after
    // kvaDbCreate.
    return addAttribute(db, db->attributes, KVADB_OWNER_DATABASE, definition, attribute);
}

KvaDbResult kvaDbAddMsgAttribute(KvaDbMsgHandle message, KvaDbDefHandle definition,
                                 KvaDbAttrHandle *attribute)
{
    if (!isLive(message, Kind::Message))
        return KVADB_BAD_HANDLE;
    return addAttribute(message->db, message->attributes, KVADB_OWNER_MESSAGE, definition, attribute);
}

KvaDbResult kvaDbAddSignalAttribute(KvaDbSigHandle signal, KvaDbDefHandle definition,
                                    KvaDbAttrHandle *attribute)
{
    if (!isLive(signal, Kind::Signal))
        return KVADB_BAD_HANDLE;
    // The database is taken from the signal's message, so a definition from another database is
    // refused.
    return addAttribute(signal->message->db, signal->attributes, KVADB_OWNER_SIGNAL, definition, attribute);
}

KvaDbResult kvaDbSetAttributeValueInt(KvaDbAttrHandle attribute, int value)
{
    return setNumber(attribute, value);
}

// Equal to kvaDbSetAttributeValueInt: setNumber goes by the definition's type, not by which of the
// two functions was called.
KvaDbResult kvaDbSetAttributeValueEnumeration(KvaDbAttrHandle attribute, int value)
{
    return setNumber(attribute, value);
}

// The text needs no terminating NUL, as length gives the number of bytes to copy. A NUL among them
// is refused, so "ab" with length 3 fails because it includes the terminator. Length 0 stores an
// empty text that counts as set and replaces the default.
KvaDbResult kvaDbSetAttributeValueString(KvaDbAttrHandle attribute, const char *text, int length)
{
    if (!isLive(attribute, Kind::Attribute))
        return KVADB_BAD_HANDLE;
    if (attribute->definition->type != KVADB_TYPE_STRING || !text || length < 0
        || std::memchr(text, '\0', size_t(length)))
        return KVADB_BAD_ARGUMENT;
    attribute->text.assign(text, size_t(length));
    attribute->set = true;
    return KVADB_OK;
}

// ---------------------------------------------------------------------------
// Messages and signals
// ---------------------------------------------------------------------------

KvaDbResult kvaDbAddMsg(KvaDbHandle db, KvaDbMsgHandle *message)
{
    if (!isLive(db, Kind::Database))
        return KVADB_BAD_HANDLE;
    if (!message)
        return KVADB_BAD_ARGUMENT;
    if (!db->created)
        return KVADB_NOT_READY;
    // Starts with identifier 0, standard format and a DLC of 8 until the setters change them.
    auto created = std::make_unique<KvaDbMessage>();
    created->db = db;
    *message = created.get();
    enrol(created.get(), Kind::Message, db);
    db->messages.push_back(std::move(created));
    return KVADB_OK;
}

KvaDbResult kvaDbSetMsgName(KvaDbMsgHandle message, const char *name)
{
    if (!isLive(message, Kind::Message))
        return KVADB_BAD_HANDLE;
    if (!isIdentifier(name))
        return KVADB_BAD_ARGUMENT;
    message->name = name;
    return KVADB_OK;
}

// Takes an extended identifier with or without the flag bit in id, provided flags asks for it;
// both forms store the same plain number. The limits are 11 bits (0x7FF) for standard and 29 bits
// (0x1FFFFFFF) for extended identifiers, so 0x800 needs the flag. Other bits in flags are refused.
KvaDbResult kvaDbSetMsgId(KvaDbMsgHandle message, unsigned int id, unsigned int flags)
{
    if (!isLive(message, Kind::Message))
        return KVADB_BAD_HANDLE;
    const bool extended = (flags & KVADB_EXTENDED_ID) != 0;
    const unsigned int plain = extended ? (id & ~KVADB_EXTENDED_ID) : id;
    if ((flags & ~KVADB_EXTENDED_ID) != 0 || plain > (extended ? 0x1FFFFFFFu : 0x7FFu))
        return KVADB_BAD_ARGUMENT;
    message->id = plain;
    message->extended = extended;
    return KVADB_OK;
}

KvaDbResult kvaDbSetMsgComment(KvaDbMsgHandle message, const char *comment)
{
    if (!isLive(message, Kind::Message))
        return KVADB_BAD_HANDLE;
    return setText(message->comment, comment);
}

// Here dlc is a number of bytes and not a coded length; 0 is allowed.
KvaDbResult kvaDbSetMsgDlc(KvaDbMsgHandle message, int dlc)
{
    if (!isLive(message, Kind::Message))
        return KVADB_BAD_HANDLE;
    if (dlc < 0 || dlc > MaxDlc)
        return KVADB_BAD_ARGUMENT;
    message->dlc = dlc;
    return KVADB_OK;
}

KvaDbResult kvaDbAddSignal(KvaDbMsgHandle message, KvaDbSigHandle *signal)
{
    if (!isLive(message, Kind::Message))
        return KVADB_BAD_HANDLE;
    if (!signal)
        return KVADB_BAD_ARGUMENT;
    // Starts at bit 0 with length 1, unsigned. As a message exists only after kvaDbCreate, that
    // state is not tested again.
    auto created = std::make_unique<KvaDbSignal>();
    created->message = message;
    *signal = created.get();
    enrol(created.get(), Kind::Signal, message->db);
    message->signalList.push_back(std::move(created));
    return KVADB_OK;
}

// The name must be unique within the message, because CM_ and BA_ lines address a signal by
// message identifier and name. Two messages may each have a signal of the same name.
KvaDbResult kvaDbSetSignalName(KvaDbSigHandle signal, const char *name)
{
    if (!isLive(signal, Kind::Signal))
        return KVADB_BAD_HANDLE;
    if (!isIdentifier(name))
        return KVADB_BAD_ARGUMENT;
    for (const auto &other : signal->message->signalList) {
        if (other.get() != signal && other->name == name)
            return KVADB_BAD_ARGUMENT;
    }
    signal->name = name;
    return KVADB_OK;
}

// The signal is measured against the longest possible message, not against the current DLC, so
// size and DLC can be set in either order. Start bit 8 with length 16 covers bits 8 to 23.
KvaDbResult kvaDbSetSignalValueSize(KvaDbSigHandle signal, int startBit, int length)
{
    if (!isLive(signal, Kind::Signal))
        return KVADB_BAD_HANDLE;
    if (startBit < 0 || length < 1 || startBit + length > MaxBits)
        return KVADB_BAD_ARGUMENT;
    signal->startBit = startBit;
    signal->length = length;
    return KVADB_OK;
}

KvaDbResult kvaDbSetSignalComment(KvaDbSigHandle signal, const char *comment)
{
    if (!isLive(signal, Kind::Signal))
        return KVADB_BAD_HANDLE;
    return setText(signal->comment, comment);
}

KvaDbResult kvaDbSetSignalRepresentationType(KvaDbSigHandle signal, int type)
{
    if (!isLive(signal, Kind::Signal))
        return KVADB_BAD_HANDLE;
    if (type != KVADB_SIGNAL_TYPE_SIGNED && type != KVADB_SIGNAL_TYPE_UNSIGNED)
        return KVADB_BAD_ARGUMENT;
    signal->isSigned = type == KVADB_SIGNAL_TYPE_SIGNED;
    return KVADB_OK;
}

// ---------------------------------------------------------------------------
// Reading back
// ---------------------------------------------------------------------------

KvaDbResult kvaDbGetMsgCount(KvaDbHandle db, int *count)
{
    if (!isLive(db, Kind::Database))
        return KVADB_BAD_HANDLE;
    if (!count)
        return KVADB_BAD_ARGUMENT;
    *count = int(db->messages.size());
    return KVADB_OK;
}

// Indices run from 0 in the order of the kvaDbAddMsg calls, and the handle is the same one that
// call returned. The database keeps ownership.
KvaDbResult kvaDbGetMsgByIndex(KvaDbHandle db, int index, KvaDbMsgHandle *message)
{
    if (!isLive(db, Kind::Database))
        return KVADB_BAD_HANDLE;
    if (!message || index < 0 || index >= int(db->messages.size()))
        return KVADB_BAD_ARGUMENT;
    *message = db->messages[size_t(index)].get();
    return KVADB_OK;
}

// An extended message reports the flag both in id and in flags; kvaDbSetMsgId accepts the pair
// unchanged.
KvaDbResult kvaDbGetMsgId(KvaDbMsgHandle message, unsigned int *id, unsigned int *flags)
{
    if (!isLive(message, Kind::Message))
        return KVADB_BAD_HANDLE;
    if (!id || !flags)
        return KVADB_BAD_ARGUMENT;
    *id = message->extended ? (message->id | KVADB_EXTENDED_ID) : message->id;
    *flags = message->extended ? KVADB_EXTENDED_ID : 0;
    return KVADB_OK;
}

// The size must leave room for the terminating NUL: "Speed" needs 6 bytes. A smaller buffer is
// refused and left untouched instead of receiving a shortened name. An unnamed message gives an
// empty text, not the name used in the DBC text.
KvaDbResult kvaDbGetMsgName(KvaDbMsgHandle message, char *buffer, size_t size)
{
    if (!isLive(message, Kind::Message))
        return KVADB_BAD_HANDLE;
    if (!buffer || size <= message->name.size())
        return KVADB_BAD_ARGUMENT;
    std::memcpy(buffer, message->name.c_str(), message->name.size() + 1);
    return KVADB_OK;
}

KvaDbResult kvaDbGetSignalCount(KvaDbMsgHandle message, int *count)
{
    if (!isLive(message, Kind::Message))
        return KVADB_BAD_HANDLE;
    if (!count)
        return KVADB_BAD_ARGUMENT;
    *count = int(message->signalList.size());
    return KVADB_OK;
}

// Counts from 0 in the order in which the signals were added to this message.
KvaDbResult kvaDbGetSignalByIndex(KvaDbMsgHandle message, int index, KvaDbSigHandle *signal)
{
    if (!isLive(message, Kind::Message))
        return KVADB_BAD_HANDLE;
    if (!signal || index < 0 || index >= int(message->signalList.size()))
        return KVADB_BAD_ARGUMENT;
    *signal = message->signalList[size_t(index)].get();
    return KVADB_OK;
}

KvaDbResult kvaDbGetSignalValueSize(KvaDbSigHandle signal, int *startBit, int *length)
{
    if (!isLive(signal, Kind::Signal))
        return KVADB_BAD_HANDLE;
    if (!startBit || !length)
        return KVADB_BAD_ARGUMENT;
    *startBit = signal->startBit;
    *length = signal->length;
    return KVADB_OK;
}

namespace {

// Searches only the attributes attached to the object, so a definition that was never added to it
// gives KVADB_BAD_ARGUMENT, even if it has a default. String attributes are passed over. An
// attribute not set yet gives its definition's default, and an enumeration gives its position
// number.
KvaDbResult numberOf(const std::vector<std::unique_ptr<KvaDbAttribute>> &list, const char *name, int *value)
{
    if (!name || !value)
        return KVADB_BAD_ARGUMENT;
    for (const auto &a : list) {
        const KvaDbAttributeDefinition &d = *a->definition;
        if (d.name == name && d.type != KVADB_TYPE_STRING) {
            *value = a->set ? a->number : (d.type == KVADB_TYPE_ENUMERATION ? d.enumDefault : d.intDefault);
            return KVADB_OK;
        }
    }
    return KVADB_BAD_ARGUMENT;
}

} // namespace

KvaDbResult kvaDbGetMsgAttributeInt(KvaDbMsgHandle message, const char *name, int *value)
{
    if (!isLive(message, Kind::Message))
        return KVADB_BAD_HANDLE;
    return numberOf(message->attributes, name, value);
}

// Looks at the signal's own attributes; those of its message are not consulted.
KvaDbResult kvaDbGetSignalAttributeInt(KvaDbSigHandle signal, const char *name, int *value)
{
    if (!isLive(signal, Kind::Signal))
        return KVADB_BAD_HANDLE;
    return numberOf(signal->attributes, name, value);
}
