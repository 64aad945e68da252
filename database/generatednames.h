#ifndef GENERATEDNAMES_H
#define GENERATEDNAMES_H

// The names the generators write into the generated C files: what those
// files declare or define at file scope (tables, structures, functions,
// macros), and the parameters and locals of the generated functions that
// also write names of the project. A name of the project spelt like one of
// them would be declared twice, hidden or replaced by a macro, so
// CNames::isTaken refuses them; the generators spell the names below from
// here. A parameter or local hides only the names its function writes, so
// the check refuses it only for the holders of those (CNames::
// checkAddressable with the holder's writers). A test reads every file the
// generators write and fails on a name that this table misses.

#include <QString>
#include <QStringView>
#include <QVector>

namespace GeneratedNames
{
enum class Kind {
    Name,       // the spelling itself
    Family,     // every name that begins with the spelling
    LineFamily, // every name that begins with it, alone or after "l", a line number and "_"
    Numbered,   // every name that begins with it and a digit
    Local,      // a parameter or local of a generated function: hides a name
                // of file scope spelt like it, not a member's name
};

// The generated functions that declare Local names, by the variables of
// the project their bodies write (or read): a Local hides a variable only
// in these. Flags, or-ed together.
namespace Writer {
enum : unsigned {
    None = 0,
    // gen_j1939_adapter.c: setSPN_<n>(T value) of each SPN of line 0 with a
    // plain variable name that is no text, where the adapter is generated
    // (a J1939 project without CANopen and raw CAN lines, j1939adapter 1).
    Adapter = 1u << 0,
    // gen_sdg.c: the mapping functions of the SPNs of the safety parameter
    // groups, where safety data are supported.
    SafetyMapping = 1u << 1,
    // gen_srdo.c: the mapping functions of the objects mapped into SRDOs.
    SrdoMapping = 1u << 2,
    // The stack initialisations of gen_mp.c (j1939InitVars, rawcanInitVars):
    // their bodies name no variable of the project, only the node-ID
    // functions of the settings (through CO_NODE_ID_FUNCTIONS), whose check
    // refuses every generated name.
    StackInit = 1u << 3,
    // As the importers' derivation takes it: written by every function, so
    // that a derived name passes for any holder.
    Any = ~0u,
};
} // namespace Writer

struct Name
{
    const char *spelling;
    Kind kind;
    unsigned writers = Writer::None; // of a Local: the functions that declare it (Writer flags)
};

// Spellings the generators build names from.
inline constexpr char AddressClaimConfig[] = "addrTrCfg";       // gen_pgn.c, gen_mp.c; "_l<line>" on several lines
inline constexpr char CommonInitVars[] = "commonInitVars";     // the stack's, and locals of the stack initialisations
inline constexpr char ServiceInitVars[] = "serviceInitVars";
inline constexpr char J1939InitVars[] = "j1939InitVars";       // gen_mp.c
inline constexpr char RawCanInitVars[] = "rawcanInitVars";     // gen_mp.c
inline constexpr char StringDefaultValues[] = "stringDefaultValues"; // gen_objdict.c
// The J1939 adapter's access functions of an SPN: these and the SPN number.
inline constexpr char AdapterGetter[] = "getSPN_";
inline constexpr char AdapterSetter[] = "setSPN_";
// The macros of the headers: their include guards, and the one macro of
// the indices header that no project text makes.
inline constexpr char IndicesGuard[] = "GEN_INDICES_H";
inline constexpr char DefineGuard[] = "GEN_DEFINE_H";
inline constexpr char UserGuard[] = "GEN_USER_H";
inline constexpr char IndicationGuard[] = "GEN_INDICATION";
inline constexpr char ExternDeclGuard[] = "GEN_EXTERN_DECL_H";
inline constexpr char NumberOfEntries[] = "S_NUMBER_OF_ENTRIES";

// Every name and family of names above and the others the generators write.
const QVector<Name> &table();

// Whether the word is one of the Local names.
bool isLocal(QStringView word);
// Whether a generated file declares or defines the word at file scope (or
// may, for a family); the Local names are not.
bool isFileScope(QStringView word);
// The functions that declare the word as a Local name (Writer flags);
// Writer::None for any other word.
unsigned localWriters(QStringView word);
} // namespace GeneratedNames

#endif
