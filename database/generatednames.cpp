#include "generatednames.h"

#include "wordset.h"

namespace GeneratedNames
{
const QVector<Name> &table()
{
    using K = Kind;
    static const QVector<Name> names = {
        // Headers: the configuration header's macros (GEN_... among them
        // the include guards), the indices header's own macro.
        {"GEN_", K::Family},
        {IndicesGuard, K::Name},
        {DefineGuard, K::Name},
        {UserGuard, K::Name},
        {IndicationGuard, K::Name},
        {ExternDeclGuard, K::Name},
        {NumberOfEntries, K::Name},

        // Object dictionary sources (gen_objdict.c, gen_mp.c, gen_vobjdict.c):
        // the value and description tables, the PDO mapping tables, the
        // stack initialisation and its locals.
        {"od_", K::Family},
        {"vod_", K::Family},
        {"mv_", K::Family},
        {"mapTable", K::Family},
        {"coCanOpenStackInit", K::Family},
        // The parameters and locals of the CANopen start-up functions,
        // whose initialiser names the node-ID functions of the settings.
        {"pLoadFunction", K::Local, Writer::StackInit},
        {"pCoOptions", K::Local, Writer::StackInit},
        {"pCoInitOpt", K::Local, Writer::StackInit},
        {"pModes", K::Local, Writer::StackInit},
        // The stack headers declare these two at file scope (the stack's
        // own counts, which the old start-up uses), and the stack
        // initialisations declare locals of the same names.
        {CommonInitVars, K::Name},
        {ServiceInitVars, K::Name},
        {StringDefaultValues, K::Name},
        {"canLineTable", K::Name},
        {"userOverwriteCobIdSettings", K::Name},
        {"userOverwriteStringDefaultvalues", K::Name},
        {"udsServiceInitVars", K::Name},
        {"udsLine", K::Family},

        // J1939 and raw CAN sources (gen_pgn.c, gen_rawcan.c, gen_mp.c).
        {"rx_mapping_", K::LineFamily},
        {"tx_mapping_", K::LineFamily},
        {AddressClaimConfig, K::Family},

        {"j1939Config", K::Family},
        {"j1939StackInit", K::Family},
        {"j1939OdInit", K::Name},
        {"jPgnTransmitConfig", K::Family},
        {"jPgnReceiveConfig", K::Family},
        {J1939InitVars, K::Local, Writer::StackInit},

        {"rawcanConfig", K::Family},
        {"rawcanTransmitConfig", K::Family},
        {"rawcanReceiveConfig", K::Family},
        {"rawcanStackInit", K::Family},
        {RawCanInitVars, K::Local, Writer::StackInit},
        {"mpStackInit", K::Family},

        // The J1939 adapter (gen_j1939_adapter.c): an SPN's access
        // functions, and the parameter its setter writes the variable from.
        {AdapterGetter, K::Family},
        {AdapterSetter, K::Family},
        {"value", K::Local, Writer::Adapter},

        // Safety data (gen_sdg.c): its tables and fixed functions, and the
        // parameters and locals of the mapping functions, which write the
        // variables of the safety groups.
        {"sdgRec", K::Family},
        {"genSdg", K::Family},
        {"getRecSdg", K::Name},
        {"sdgProducerIndication", K::Name},
        {"initSdgBlocks", K::Name},
        {"sdgLoopCounter", K::Family},
        {"sdgCnt", K::Name},
        {"SDG_LOOP_COUNTER", K::Name},
        {"SHUT_DOWN_APPLICATION", K::Name},
        {"pgn", K::Local, Writer::SafetyMapping},
        {"pBuffer", K::Local, Writer::SafetyMapping},
        // Also the result of the SRDOs' transmit mapping.
        {"retVal", K::Local, Writer::SafetyMapping | Writer::SrdoMapping},
        // The line parameter of the multi-line mapping functions: CO_LINE
        // of the stack headers, which gen_sdg.c also spells out.
        {"canLine", K::Local, Writer::SafetyMapping | Writer::SrdoMapping},

        // SRDOs (gen_srdo.c): the mapping tables srdo1, srdo1_line0, ...,
        // the fixed functions, and the parameters and locals of the
        // functions that write the mapped variables.
        {"srdo", K::Numbered},
        {"genSrdo", K::Family},
        {"getSrdoDataPtr", K::Name},
        {"initSrdoBlocks", K::Name},
        {"pSrdoTimer", K::Name},
        {"configurationValid", K::Name},
        {"srdoConfigReady", K::Name},
        {"srdoConfigurationReady", K::Name},
        {"srdoNmtState", K::Name},
        {"srdoTimerTick", K::Name},
        {"srdoSetState", K::Name},
        {"srdoReceiveData", K::Name},
        {"srdoProducerIndication", K::Name},
        {"srdoGetDataPtr", K::Name},
        {"saveRecDataNormal", K::Name},
        {"saveRecDataInvers", K::Name},
        {"SRDO_LOOP_COUNTER", K::Name},
        {"srdoNr", K::Local, Writer::SrdoMapping},
        {"pData", K::Local, Writer::SrdoMapping},
        {"pBufferNormal", K::Local, Writer::SrdoMapping},
        {"pBufferInverted", K::Local, Writer::SrdoMapping},
        {"r32Bits", K::Local, Writer::SrdoMapping},

    };
    return names;
}

namespace {

// A family of names as isFileScope tells it.
struct Family
{
    QLatin1String spelling;
    Kind kind;
};

// The names of file scope spelt as they are, and the families by the
// first character of their names (a line family's also under "l"; an
// empty spelling under every character).
struct FileScopeNames
{
    WordSet exact;
    std::vector<Family> families[129];
    static int row(QChar first) { return qMin<int>(first.unicode(), 128); }
};

const FileScopeNames &fileScopeNames()
{
    static const FileScopeNames names = [] {
        FileScopeNames n;
        for (const Name &name : table()) {
            const Family family{QLatin1String(name.spelling), name.kind};
            if (name.kind == Kind::Name) {
                n.exact.insert(family.spelling);
            } else if (name.kind != Kind::Local) {
                for (int row = 0; row <= 128; ++row) {
                    const bool begins = family.spelling.isEmpty()
                        || FileScopeNames::row(QLatin1Char(family.spelling.at(0))) == row
                        || (name.kind == Kind::LineFamily && row == 'l');
                    if (begins)
                        n.families[row].push_back(family);
                }
            }
        }
        return n;
    }();
    return names;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Whether the word is a name of the family: it begins with the spelling;
// for a LineFamily alone or after "l", one or more digits and "_"; for a
// Numbered one followed by a digit.
bool inFamily(QStringView word, const Family &family)
{
    switch (family.kind) {
    case Kind::Family:
        return WordLookup::startsWith(word, family.spelling);
    case Kind::LineFamily: {
        if (WordLookup::startsWith(word, family.spelling))
            return true;
        if (word.size() < 3 || word.at(0) != QLatin1Char('l') || !isAsciiDigit(word.at(1)))
            return false;
        int at = 2;
        while (at < word.size() && isAsciiDigit(word.at(at)))
            ++at;
        return at < word.size() && word.at(at) == QLatin1Char('_')
            && WordLookup::startsWith(word.mid(at + 1), family.spelling);
    }
    case Kind::Numbered:
        return WordLookup::startsWith(word, family.spelling) && word.size() > family.spelling.size()
            && isAsciiDigit(word.at(family.spelling.size()));
    case Kind::Name:
    case Kind::Local:
        break;
    }
    return false;
}

// The Local names with the functions that declare them.
const WordMap<unsigned> &locals()
{
    static const WordMap<unsigned> writers = [] {
        WordMap<unsigned> map;
        for (const Name &name : table()) {
            if (name.kind == Kind::Local)
                map.insert(QLatin1String(name.spelling), name.writers);
        }
        return map;
    }();
    return writers;
}

} // namespace

bool isFileScope(QStringView word)
{
    const FileScopeNames &names = fileScopeNames();
    if (names.exact.contains(word))
        return true;
    // An empty word can be a name of an empty family only, which row 0
    // holds with the others of no first character.
    for (const Family &family : names.families[word.isEmpty() ? 0 : FileScopeNames::row(word.front())]) {
        if (inFamily(word, family))
            return true;
    }
    return false;
}

bool isLocal(QStringView word)
{
    return locals().contains(word);
}

unsigned localWriters(QStringView word)
{
    return locals().value(word, Writer::None);
}
} // namespace GeneratedNames
