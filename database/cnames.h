#ifndef CNAMES_H
#define CNAMES_H

// What the project may hold where a name is written into generated C: the
// model check refuses what these rules refuse, and the importers derive
// names that pass them.

#include "generatednames.h"

#include <QString>
#include <QStringView>

namespace CNames
{
// A keyword of C (C99 to C23, the reserved _Xxx words included) or of the
// compilers that build the generated files (asm, typeof, __attribute__,
// __int128, _Float128, ...), which no name written as C may be.
bool isKeyword(QStringView word);

// An identifier that C reserves for its implementation where the generated
// files write names of the project, at file scope: one that begins with an
// underscore. (Two underscores or an underscore and a capital letter are
// reserved for every use, a member's name included.)
bool isReserved(QStringView word);

// A name that the generated files or the protocol stacks' headers already
// declare or define: the stacks' types and macros (UNSIGNED8, NULL, CO_...,
// J1939_...), the C library's names the generated files use, and the
// names and families of names the generators write (GeneratedNames: od_...,
// mv_..., addrTrCfg, j1939InitVars, ...). A name of the project that is one
// of them would be declared twice, shadowed or replaced by a macro.
bool isTaken(QStringView word);

// A C99 integer constant (decimal, octal with a leading 0, 0x hexadecimal,
// with an optional u, l, ll suffix in any of C's orders) whose value has a
// type of 64 bits at most: an unsuffixed or l/ll-suffixed decimal constant
// is signed (int, long, long long), so it fits in 63 bits; an octal or
// hexadecimal one, or one with a u, in 64 unsigned bits.
bool isIntegerConstant(QStringView text);

// Why a name cannot be written as C; Fine when it can.
enum class Verdict { Fine, NoExpression, Keyword, Reserved, Taken };
struct Finding
{
    Verdict verdict = Verdict::Fine;
    QString word; // the offending identifier of Keyword, Reserved and Taken
};

// An identifier of C ([A-Za-z_][A-Za-z0-9_]*) that is no keyword, no
// identifier reserved at file scope and no name the generated files or the
// stacks use.
bool isIdentifier(const QString &name);
Finding checkIdentifier(const QString &name);

// A variable name that can stand in a static initialiser: an identifier
// with ".member", "->member" or "[constant]" parts (the constant a C integer
// constant), or "&" of such (with or without parentheses around it): its
// first name passes isIdentifier; a member's name is no keyword, no name
// reserved for every use (two underscores, or an underscore and a capital
// letter, at its start) and no taken name but the generated functions'
// locals (GeneratedNames::Kind::Local), which hide no member.
// writtenBy names the generated functions that write the holder's variable
// (GeneratedNames::Writer flags): a local of other functions hides nothing
// there, so a first name spelt like it passes. The default, every function,
// refuses every local: what the importers derive passes for any holder.
bool isAddressable(const QString &name);
Finding checkAddressable(const QString &name, unsigned writtenBy = GeneratedNames::Writer::Any);

// The macro name that the indices header makes of a text: each character
// of a fixed table of marks (blank, "*", "|", "&", "-", ...) becomes "_",
// runs of underscores are shortened, and any other character that cannot
// stand in a C identifier becomes "_" too. A text of identifier characters
// without a run of underscores is returned as it is.
QString macroName(QString text);

// The name that the indices header defines for an object's "objectdefine"
// value: upper-cased, blanks made underscores, then macroName.
QString objectDefineName(const QString &value);

// A setting that names a function written as C: empty (no function) or an
// identifier that is no keyword, blanks at both ends aside.
bool isFunctionSetting(const QString &value);

// A setting that names header files written into "#include" lines, blanks
// between them: no name holds a line break or another control character,
// a quote, an angle bracket or a comment mark, which would end the include
// line early or open a comment in the code that follows.
bool isHeaderSetting(const QString &value);

// How an importer of signals and SPNs makes a variable name of a text. The
// character rule of each family of importers is kept, so that a text that
// always gave a good name still gives the same one:
// - Letters: only letters and digits are kept (the DBC importers);
// - Compact: blanks and the marks " -#().,/" are dropped, letters, digits
//   and underscores kept (the Digital Annex, XML and text imports).
// ASCII letters are lower-cased and every other character is dropped. A result that begins with "_" gets
// "v" in front (C keeps names of file scope that begin with "_" for its
// library); one that begins with a digit, or is a keyword or a taken name,
// gets "v_", so that every result that is not empty passes isIdentifier. (The object
// imports name their variables through ImportedObject::VariableNames.)
enum class Style { Letters, Compact };
QString derive(const QString &text, Style style);

// The C type under which the generated object dictionary holds the
// application variable of an object of a data type, as the data type table
// gives it: the narrow unsigned widths widen to UNSIGNED8, 16 or 32, the
// time types are UNSIGNED48, the visible and octet strings and DOMAIN
// UNSIGNED8 arrays of ceil(bitSize / 8) bytes (arraySize gets "[n]", else
// it is emptied); every other type keeps its name.
QString declaredType(quint16 dataType, quint16 bitSize, QString *arraySize);

// The C type under which the generated declarations hold the variable of an
// SPN or raw CAN signal: the type the signal stacks write into it by the
// signal's kind (DataTypeTable::signalCType), so an UNSIGNED24 signal is an
// UNSIGNED32 and an UNSIGNED40 an UNSIGNED64; texts, octet strings and
// domains are UNSIGNED8 arrays as above. A type without signals, which the
// check refuses, is declared as an object's.
QString signalType(quint16 dataType, quint16 bitSize, QString *arraySize);
} // namespace CNames

#endif
