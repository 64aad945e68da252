#include "generatednames.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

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

bool isFileScope(const QString &word)
{
    static const QSet<QString> exact = [] {
        QSet<QString> set;
        for (const Name &name : table()) {
            if (name.kind == Kind::Name)
                set.insert(QLatin1String(name.spelling));
        }
        return set;
    }();
    static const QRegularExpression families = [] {
        QStringList alternatives;
        for (const Name &name : table()) {
            const QString spelling = QRegularExpression::escape(QLatin1String(name.spelling));
            if (name.kind == Kind::Family)
                alternatives << spelling;
            else if (name.kind == Kind::LineFamily)
                alternatives << QStringLiteral("(?:l[0-9]+_)?") + spelling;
            else if (name.kind == Kind::Numbered)
                alternatives << spelling + QStringLiteral("[0-9]");
        }
        return QRegularExpression(QStringLiteral("^(?:") + alternatives.join(QLatin1Char('|')) + QLatin1Char(')'));
    }();
    // The first characters the families can begin with: a word that
    // begins otherwise (most names of a project) needs no match.
    static const QSet<QChar> familyStarts = [] {
        QSet<QChar> starts;
        for (const Name &name : table()) {
            if (name.kind != Kind::Family && name.kind != Kind::LineFamily && name.kind != Kind::Numbered)
                continue;
            const QString spelling = QLatin1String(name.spelling);
            // An empty family would take every word: never skipped.
            starts.insert(spelling.isEmpty() ? QChar() : spelling.at(0));
            if (name.kind == Kind::LineFamily)
                starts.insert(QLatin1Char('l'));
        }
        return starts;
    }();
    if (exact.contains(word))
        return true;
    if (!familyStarts.contains(QChar()) && (word.isEmpty() || !familyStarts.contains(word.at(0))))
        return false;
    return families.match(word).hasMatch();
}

namespace {

// The Local names with the functions that declare them.
const QHash<QString, unsigned> &locals()
{
    static const QHash<QString, unsigned> writers = [] {
        QHash<QString, unsigned> hash;
        for (const Name &name : table()) {
            if (name.kind == Kind::Local)
                hash[QLatin1String(name.spelling)] |= name.writers;
        }
        return hash;
    }();
    return writers;
}

} // namespace

bool isLocal(const QString &word)
{
    return locals().contains(word);
}

unsigned localWriters(const QString &word)
{
    return locals().value(word, Writer::None);
}
} // namespace GeneratedNames
