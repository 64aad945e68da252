#ifndef GENERATEDNAMES_H
#define GENERATEDNAMES_H

// The names the generators write into the generated C files: what those
// files declare or define at file scope (tables, structures, functions,
// macros), and the parameters and locals of the generated functions that
// also write names of the project. A name of the project spelt like one of
// them would be declared twice, hidden or replaced by a macro, so
// CNames::isTaken refuses them; the generators spell the names below from
// here. A test reads every file the generators write and fails on a name
// that this table misses.

#include <QString>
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

struct Name
{
    const char *spelling;
    Kind kind;
};

// Spellings the generators build names from.
inline constexpr char AddressClaimConfig[] = "addrTrCfg";       // gen_pgn.c, gen_mp.c; "_l<line>" on several lines
inline constexpr char CommonInitVars[] = "commonInitVars";     // locals of the stack initialisations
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

// Whether a generated file declares or defines the word (or may, for a
// family).
bool isGenerated(const QString &word);
// Whether the word is one of the Local names.
bool isLocal(const QString &word);
} // namespace GeneratedNames

#endif
