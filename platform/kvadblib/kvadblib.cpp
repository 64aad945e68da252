#include "kvadblib.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// The objects behind the handles
// ---------------------------------------------------------------------------

struct KvaDbAttributeDefinition
{
    KvaDbDatabase *db = nullptr;
    std::string name;
    int owner = 0;
    int type = 0;
    int intDefault = 0;
    int minimum = 0;
    int maximum = 0;
    bool rangeSet = false;
    std::string textDefault;
    std::vector<std::string> enumTexts; // position = value number
    int enumDefault = 0;
    bool enumDefaultSet = false;
};

struct KvaDbAttribute
{
    KvaDbAttributeDefinition *definition = nullptr;
    bool set = false;
    int number = 0;
    std::string text;
};

struct KvaDbSignal
{
    KvaDbMessage *message = nullptr;
    std::string name;
    int startBit = 0;
    int length = 1;
    std::string comment;
    std::vector<std::unique_ptr<KvaDbAttribute>> attributes;
};

struct KvaDbMessage
{
    KvaDbDatabase *db = nullptr;
    std::string name;
    unsigned int id = 0;
    bool extended = false;
    int dlc = 8;
    std::string comment;
    std::vector<std::unique_ptr<KvaDbSignal>> signalList;
    std::vector<std::unique_ptr<KvaDbAttribute>> attributes;
};

struct KvaDbDatabase
{
    bool created = false;
    std::string name;
    std::vector<std::unique_ptr<KvaDbAttributeDefinition>> definitions;
    std::vector<std::unique_ptr<KvaDbAttribute>> attributes;
    std::vector<std::unique_ptr<KvaDbMessage>> messages;
};

namespace {

const int MaxDlc = 1785; // the longest message a J1939 transport carries
const int MaxBits = MaxDlc * 8;

enum class Kind { Database, Message, Signal, Definition, Attribute };

// Every live object by address, so that a null, stale or foreign handle is
// refused instead of being followed.
std::mutex sMutex;
std::map<const void *, std::pair<Kind, KvaDbDatabase *>> sLive;

void enrol(const void *object, Kind kind, KvaDbDatabase *db)
{
    std::lock_guard<std::mutex> lock(sMutex);
    sLive[object] = {kind, db};
}

template <typename T>
bool isLive(const T *object, Kind kind)
{
    if (!object)
        return false;
    std::lock_guard<std::mutex> lock(sMutex);
    const auto it = sLive.find(object);
    return it != sLive.end() && it->second.first == kind;
}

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

KvaDbStatus addAttribute(KvaDbDatabase *db, std::vector<std::unique_ptr<KvaDbAttribute>> &list, int owner,
                         KvaDbAttributeDefHnd definition, KvaDbAttributeHnd *attribute)
{
    if (!attribute)
        return kvaDbErr_BadArgument;
    if (!isLive(definition, Kind::Definition) || definition->db != db)
        return kvaDbErr_BadHandle;
    if (definition->name.empty() || definition->type == 0)
        return kvaDbErr_NotReady;
    if (definition->owner != owner)
        return kvaDbErr_BadArgument;
    // One value per definition and object: a second add gives the first.
    for (const auto &existing : list) {
        if (existing->definition == definition) {
            *attribute = existing.get();
            return kvaDbOK;
        }
    }
    auto created = std::make_unique<KvaDbAttribute>();
    created->definition = definition;
    *attribute = created.get();
    enrol(created.get(), Kind::Attribute, db);
    list.push_back(std::move(created));
    return kvaDbOK;
}

KvaDbStatus setNumber(KvaDbAttributeHnd attribute, int value)
{
    if (!isLive(attribute, Kind::Attribute))
        return kvaDbErr_BadHandle;
    const KvaDbAttributeDefinition *d = attribute->definition;
    if (d->type == kvaDbTypeInteger) {
        if (d->rangeSet && (value < d->minimum || value > d->maximum))
            return kvaDbErr_BadArgument;
    } else if (d->type == kvaDbTypeEnumeration) {
        if (value < 0 || value >= int(d->enumTexts.size()))
            return kvaDbErr_BadArgument;
    } else {
        return kvaDbErr_BadArgument;
    }
    attribute->number = value;
    attribute->set = true;
    return kvaDbOK;
}

KvaDbStatus setText(std::string &target, const char *text)
{
    if (!text)
        return kvaDbErr_BadArgument;
    target = text;
    return kvaDbOK;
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
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string rawId(const KvaDbMessage &m)
{
    return std::to_string(m.extended ? (m.id | KVADB_MSG_EXT) : m.id);
}

std::string objectKeyword(int owner)
{
    switch (owner) {
    case kvaDbOwnerMessage:
        return "BO_ ";
    case kvaDbOwnerSignal:
        return "SG_ ";
    default:
        return std::string();
    }
}

std::string valueText(const KvaDbAttributeDefinition &d, const KvaDbAttribute *a)
{
    switch (d.type) {
    case kvaDbTypeString:
        return quoted(a && a->set ? a->text : d.textDefault);
    case kvaDbTypeEnumeration:
        return std::to_string(a && a->set ? a->number : d.enumDefault);
    default:
        return std::to_string(a && a->set ? a->number : d.intDefault);
    }
}

std::string definitionLines(const KvaDbAttributeDefinition &d)
{
    std::string line = "BA_DEF_ " + objectKeyword(d.owner) + quoted(d.name) + ' ';
    switch (d.type) {
    case kvaDbTypeInteger:
        line += "INT " + std::to_string(d.minimum) + ' ' + std::to_string(d.maximum) + ";\n";
        break;
    case kvaDbTypeEnumeration:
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
    if (d.type == kvaDbTypeEnumeration) {
        // Enumeration defaults are written as the value's text.
        const size_t i = size_t(d.enumDefault);
        value = quoted(i < d.enumTexts.size() ? d.enumTexts[i] : std::string());
    } else {
        value = valueText(d, nullptr);
    }
    return "BA_DEF_DEF_ " + quoted(d.name) + ' ' + value + ";\n";
}

std::string dbcText(const KvaDbDatabase &db)
{
    std::string t = "VERSION \"\"\n\n\nNS_ :\n";
    for (const char *ns : {"NS_DESC_", "CM_", "BA_DEF_", "BA_", "VAL_", "CAT_DEF_", "CAT_", "FILTER",
                           "BA_DEF_DEF_", "EV_DATA_", "ENVVAR_DATA_", "SGTYPE_", "SGTYPE_VAL_",
                           "BA_DEF_SGTYPE_", "BA_SGTYPE_", "SIG_TYPE_REF_", "VAL_TABLE_", "SIG_GROUP_",
                           "SIG_VALTYPE_", "SIGTYPE_VALTYPE_", "BO_TX_BU_", "BA_DEF_REL_", "BA_REL_",
                           "BA_DEF_DEF_REL_", "BU_SG_REL_", "BU_EV_REL_", "BU_BO_REL_", "SG_MUL_VAL_"})
        t += std::string("\t") + ns + '\n';
    t += "\nBS_:\n\nBU_:\n\n\n";

    for (size_t i = 0; i < db.messages.size(); ++i) {
        const KvaDbMessage &m = *db.messages[i];
        const std::string name = m.name.empty() ? "Message_" + std::to_string(i) : m.name;
        t += "BO_ " + rawId(m) + ' ' + name + ": " + std::to_string(m.dlc) + " Vector__XXX\n";
        for (size_t s = 0; s < m.signalList.size(); ++s) {
            const KvaDbSignal &sg = *m.signalList[s];
            const std::string sname = sg.name.empty() ? "Signal_" + std::to_string(s) : sg.name;
            t += " SG_ " + sname + " : " + std::to_string(sg.startBit) + '|' + std::to_string(sg.length)
                + "@1+ (1,0) [0|0] \"\" Vector__XXX\n";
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
        if (!d->name.empty() && d->type != 0)
            t += definitionLines(*d);
    }
    for (const auto &d : db.definitions) {
        if (!d->name.empty() && d->type != 0)
            t += defaultLine(*d);
    }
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

KvaDbStatus kvaDbOpen(KvaDbHnd *db)
{
    if (!db)
        return kvaDbErr_BadArgument;
    *db = new KvaDbDatabase;
    enrol(*db, Kind::Database, *db);
    return kvaDbOK;
}

KvaDbStatus kvaDbCreate(KvaDbHnd db, const char *name, const char *loadFile)
{
    if (!isLive(db, Kind::Database))
        return kvaDbErr_BadHandle;
    if (!name || loadFile)
        return kvaDbErr_BadArgument;
    std::string base = name;
    const size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base.erase(0, slash + 1);
    db->name = base;
    db->created = true;
    return kvaDbOK;
}

KvaDbStatus kvaDbWriteFile(KvaDbHnd db, const char *fileName)
{
    if (!isLive(db, Kind::Database))
        return kvaDbErr_BadHandle;
    if (!fileName || !*fileName)
        return kvaDbErr_BadArgument;
    if (!db->created)
        return kvaDbErr_NotReady;
    const std::string text = dbcText(*db);
    QSaveFile file(QString::fromUtf8(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return kvaDbErr_File;
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        file.cancelWriting();
        return kvaDbErr_File;
    }
    return file.commit() ? kvaDbOK : kvaDbErr_File;
}

KvaDbStatus kvaDbClose(KvaDbHnd db)
{
    if (!isLive(db, Kind::Database))
        return kvaDbErr_BadHandle;
    {
        std::lock_guard<std::mutex> lock(sMutex);
        for (auto it = sLive.begin(); it != sLive.end();) {
            if (it->second.second == db)
                it = sLive.erase(it);
            else
                ++it;
        }
    }
    delete db;
    return kvaDbOK;
}

// ---------------------------------------------------------------------------
// Attribute definitions
// ---------------------------------------------------------------------------

KvaDbStatus kvaDbAddAttributeDefinition(KvaDbHnd db, KvaDbAttributeDefHnd *definition)
{
    if (!isLive(db, Kind::Database))
        return kvaDbErr_BadHandle;
    if (!definition)
        return kvaDbErr_BadArgument;
    if (!db->created)
        return kvaDbErr_NotReady;
    auto created = std::make_unique<KvaDbAttributeDefinition>();
    created->db = db;
    *definition = created.get();
    enrol(created.get(), Kind::Definition, db);
    db->definitions.push_back(std::move(created));
    return kvaDbOK;
}

KvaDbStatus kvaDbSetAttributeDefinitionName(KvaDbAttributeDefHnd definition, const char *name)
{
    if (!isLive(definition, Kind::Definition))
        return kvaDbErr_BadHandle;
    if (!isIdentifier(name))
        return kvaDbErr_BadArgument;
    for (const auto &other : definition->db->definitions) {
        if (other.get() != definition && other->name == name)
            return kvaDbErr_BadArgument;
    }
    definition->name = name;
    return kvaDbOK;
}

KvaDbStatus kvaDbSetAttributeDefinitionOwner(KvaDbAttributeDefHnd definition, int owner)
{
    if (!isLive(definition, Kind::Definition))
        return kvaDbErr_BadHandle;
    if (owner != kvaDbOwnerDatabase && owner != kvaDbOwnerMessage && owner != kvaDbOwnerSignal)
        return kvaDbErr_BadArgument;
    definition->owner = owner;
    return kvaDbOK;
}

KvaDbStatus kvaDbSetAttributeDefinitionType(KvaDbAttributeDefHnd definition, int type)
{
    if (!isLive(definition, Kind::Definition))
        return kvaDbErr_BadHandle;
    if (type != kvaDbTypeInteger && type != kvaDbTypeEnumeration && type != kvaDbTypeString)
        return kvaDbErr_BadArgument;
    definition->type = type;
    return kvaDbOK;
}

KvaDbStatus kvaDbSetAttributeDefinitionInt(KvaDbAttributeDefHnd definition, int defaultValue, int minimum,
                                           int maximum)
{
    if (!isLive(definition, Kind::Definition))
        return kvaDbErr_BadHandle;
    if (definition->type != kvaDbTypeInteger || minimum > maximum || defaultValue < minimum
        || defaultValue > maximum)
        return kvaDbErr_BadArgument;
    definition->intDefault = defaultValue;
    definition->minimum = minimum;
    definition->maximum = maximum;
    definition->rangeSet = true;
    return kvaDbOK;
}

KvaDbStatus kvaDbSetAttributeDefinitionString(KvaDbAttributeDefHnd definition, const char *defaultValue)
{
    if (!isLive(definition, Kind::Definition))
        return kvaDbErr_BadHandle;
    if (definition->type != kvaDbTypeString)
        return kvaDbErr_BadArgument;
    return setText(definition->textDefault, defaultValue);
}

KvaDbStatus kvaDbAddAttributeDefinitionEnum(KvaDbAttributeDefHnd definition, const char *text, int value)
{
    if (!isLive(definition, Kind::Definition))
        return kvaDbErr_BadHandle;
    // DBC lists the values of an enumeration by position, so the numbers
    // come in order from 0; texts may repeat ("reserved").
    if (definition->type != kvaDbTypeEnumeration || !text || !*text || std::strchr(text, '"')
        || value != int(definition->enumTexts.size()))
        return kvaDbErr_BadArgument;
    definition->enumTexts.emplace_back(text);
    return kvaDbOK;
}

KvaDbStatus kvaDbSetAttributeDefinitionEnumDefault(KvaDbAttributeDefHnd definition, int value)
{
    if (!isLive(definition, Kind::Definition))
        return kvaDbErr_BadHandle;
    if (definition->type != kvaDbTypeEnumeration || value < 0 || value >= int(definition->enumTexts.size()))
        return kvaDbErr_BadArgument;
    definition->enumDefault = value;
    definition->enumDefaultSet = true;
    return kvaDbOK;
}

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------

KvaDbStatus kvaDbAddAttribute(KvaDbHnd db, KvaDbAttributeDefHnd definition, KvaDbAttributeHnd *attribute)
{
    if (!isLive(db, Kind::Database))
        return kvaDbErr_BadHandle;
    return addAttribute(db, db->attributes, kvaDbOwnerDatabase, definition, attribute);
}

KvaDbStatus kvaDbAddMsgAttribute(KvaDbMessageHnd message, KvaDbAttributeDefHnd definition,
                                 KvaDbAttributeHnd *attribute)
{
    if (!isLive(message, Kind::Message))
        return kvaDbErr_BadHandle;
    return addAttribute(message->db, message->attributes, kvaDbOwnerMessage, definition, attribute);
}

KvaDbStatus kvaDbAddSignalAttribute(KvaDbSignalHnd signal, KvaDbAttributeDefHnd definition,
                                    KvaDbAttributeHnd *attribute)
{
    if (!isLive(signal, Kind::Signal))
        return kvaDbErr_BadHandle;
    return addAttribute(signal->message->db, signal->attributes, kvaDbOwnerSignal, definition, attribute);
}

KvaDbStatus kvaDbSetAttributeValueInt(KvaDbAttributeHnd attribute, int value)
{
    return setNumber(attribute, value);
}

KvaDbStatus kvaDbSetAttributeValueEnumeration(KvaDbAttributeHnd attribute, int value)
{
    return setNumber(attribute, value);
}

KvaDbStatus kvaDbSetAttributeValueString(KvaDbAttributeHnd attribute, const char *text, int length)
{
    if (!isLive(attribute, Kind::Attribute))
        return kvaDbErr_BadHandle;
    if (attribute->definition->type != kvaDbTypeString || !text || length < 0
        || std::memchr(text, '\0', size_t(length)))
        return kvaDbErr_BadArgument;
    attribute->text.assign(text, size_t(length));
    attribute->set = true;
    return kvaDbOK;
}

// ---------------------------------------------------------------------------
// Messages and signals
// ---------------------------------------------------------------------------

KvaDbStatus kvaDbAddMsg(KvaDbHnd db, KvaDbMessageHnd *message)
{
    if (!isLive(db, Kind::Database))
        return kvaDbErr_BadHandle;
    if (!message)
        return kvaDbErr_BadArgument;
    if (!db->created)
        return kvaDbErr_NotReady;
    auto created = std::make_unique<KvaDbMessage>();
    created->db = db;
    *message = created.get();
    enrol(created.get(), Kind::Message, db);
    db->messages.push_back(std::move(created));
    return kvaDbOK;
}

KvaDbStatus kvaDbSetMsgName(KvaDbMessageHnd message, const char *name)
{
    if (!isLive(message, Kind::Message))
        return kvaDbErr_BadHandle;
    if (!isIdentifier(name))
        return kvaDbErr_BadArgument;
    message->name = name;
    return kvaDbOK;
}

KvaDbStatus kvaDbSetMsgId(KvaDbMessageHnd message, unsigned int id, unsigned int flags)
{
    if (!isLive(message, Kind::Message))
        return kvaDbErr_BadHandle;
    const bool extended = (flags & KVADB_MSG_EXT) != 0;
    const unsigned int plain = extended ? (id & ~KVADB_MSG_EXT) : id;
    if ((flags & ~KVADB_MSG_EXT) != 0 || plain > (extended ? 0x1FFFFFFFu : 0x7FFu))
        return kvaDbErr_BadArgument;
    message->id = plain;
    message->extended = extended;
    return kvaDbOK;
}

KvaDbStatus kvaDbSetMsgComment(KvaDbMessageHnd message, const char *comment)
{
    if (!isLive(message, Kind::Message))
        return kvaDbErr_BadHandle;
    return setText(message->comment, comment);
}

KvaDbStatus kvaDbSetMsgDlc(KvaDbMessageHnd message, int dlc)
{
    if (!isLive(message, Kind::Message))
        return kvaDbErr_BadHandle;
    if (dlc < 0 || dlc > MaxDlc)
        return kvaDbErr_BadArgument;
    message->dlc = dlc;
    return kvaDbOK;
}

KvaDbStatus kvaDbAddSignal(KvaDbMessageHnd message, KvaDbSignalHnd *signal)
{
    if (!isLive(message, Kind::Message))
        return kvaDbErr_BadHandle;
    if (!signal)
        return kvaDbErr_BadArgument;
    auto created = std::make_unique<KvaDbSignal>();
    created->message = message;
    *signal = created.get();
    enrol(created.get(), Kind::Signal, message->db);
    message->signalList.push_back(std::move(created));
    return kvaDbOK;
}

KvaDbStatus kvaDbSetSignalName(KvaDbSignalHnd signal, const char *name)
{
    if (!isLive(signal, Kind::Signal))
        return kvaDbErr_BadHandle;
    if (!isIdentifier(name))
        return kvaDbErr_BadArgument;
    for (const auto &other : signal->message->signalList) {
        if (other.get() != signal && other->name == name)
            return kvaDbErr_BadArgument;
    }
    signal->name = name;
    return kvaDbOK;
}

KvaDbStatus kvaDbSetSignalValueSize(KvaDbSignalHnd signal, int startBit, int length)
{
    if (!isLive(signal, Kind::Signal))
        return kvaDbErr_BadHandle;
    if (startBit < 0 || length < 1 || startBit + length > MaxBits)
        return kvaDbErr_BadArgument;
    signal->startBit = startBit;
    signal->length = length;
    return kvaDbOK;
}

KvaDbStatus kvaDbSetSignalComment(KvaDbSignalHnd signal, const char *comment)
{
    if (!isLive(signal, Kind::Signal))
        return kvaDbErr_BadHandle;
    return setText(signal->comment, comment);
}

// ---------------------------------------------------------------------------
// Reading back
// ---------------------------------------------------------------------------

KvaDbStatus kvaDbGetMsgCount(KvaDbHnd db, int *count)
{
    if (!isLive(db, Kind::Database))
        return kvaDbErr_BadHandle;
    if (!count)
        return kvaDbErr_BadArgument;
    *count = int(db->messages.size());
    return kvaDbOK;
}

KvaDbStatus kvaDbGetMsgByIndex(KvaDbHnd db, int index, KvaDbMessageHnd *message)
{
    if (!isLive(db, Kind::Database))
        return kvaDbErr_BadHandle;
    if (!message || index < 0 || index >= int(db->messages.size()))
        return kvaDbErr_BadArgument;
    *message = db->messages[size_t(index)].get();
    return kvaDbOK;
}

KvaDbStatus kvaDbGetMsgId(KvaDbMessageHnd message, unsigned int *id, unsigned int *flags)
{
    if (!isLive(message, Kind::Message))
        return kvaDbErr_BadHandle;
    if (!id || !flags)
        return kvaDbErr_BadArgument;
    *id = message->extended ? (message->id | KVADB_MSG_EXT) : message->id;
    *flags = message->extended ? KVADB_MSG_EXT : 0;
    return kvaDbOK;
}

KvaDbStatus kvaDbGetMsgName(KvaDbMessageHnd message, char *buffer, size_t size)
{
    if (!isLive(message, Kind::Message))
        return kvaDbErr_BadHandle;
    if (!buffer || size <= message->name.size())
        return kvaDbErr_BadArgument;
    std::memcpy(buffer, message->name.c_str(), message->name.size() + 1);
    return kvaDbOK;
}

KvaDbStatus kvaDbGetSignalCount(KvaDbMessageHnd message, int *count)
{
    if (!isLive(message, Kind::Message))
        return kvaDbErr_BadHandle;
    if (!count)
        return kvaDbErr_BadArgument;
    *count = int(message->signalList.size());
    return kvaDbOK;
}

KvaDbStatus kvaDbGetSignalByIndex(KvaDbMessageHnd message, int index, KvaDbSignalHnd *signal)
{
    if (!isLive(message, Kind::Message))
        return kvaDbErr_BadHandle;
    if (!signal || index < 0 || index >= int(message->signalList.size()))
        return kvaDbErr_BadArgument;
    *signal = message->signalList[size_t(index)].get();
    return kvaDbOK;
}

KvaDbStatus kvaDbGetSignalValueSize(KvaDbSignalHnd signal, int *startBit, int *length)
{
    if (!isLive(signal, Kind::Signal))
        return kvaDbErr_BadHandle;
    if (!startBit || !length)
        return kvaDbErr_BadArgument;
    *startBit = signal->startBit;
    *length = signal->length;
    return kvaDbOK;
}

namespace {

KvaDbStatus numberOf(const std::vector<std::unique_ptr<KvaDbAttribute>> &list, const char *name, int *value)
{
    if (!name || !value)
        return kvaDbErr_BadArgument;
    for (const auto &a : list) {
        const KvaDbAttributeDefinition &d = *a->definition;
        if (d.name == name && d.type != kvaDbTypeString) {
            *value = a->set ? a->number : (d.type == kvaDbTypeEnumeration ? d.enumDefault : d.intDefault);
            return kvaDbOK;
        }
    }
    return kvaDbErr_BadArgument;
}

} // namespace

KvaDbStatus kvaDbGetMsgAttributeInt(KvaDbMessageHnd message, const char *name, int *value)
{
    if (!isLive(message, Kind::Message))
        return kvaDbErr_BadHandle;
    return numberOf(message->attributes, name, value);
}

KvaDbStatus kvaDbGetSignalAttributeInt(KvaDbSignalHnd signal, const char *name, int *value)
{
    if (!isLive(signal, Kind::Signal))
        return kvaDbErr_BadHandle;
    return numberOf(signal->attributes, name, value);
}
