#ifndef CNAMES_H
#define CNAMES_H

// What the project may hold where a name is written into generated C: the
// model check refuses what these rules refuse, and the importers derive
// names that pass them.

#include <QString>

namespace CNames
{
// A keyword of C (C99 to C23, the reserved _Xxx words included), which no
// name written as C may be.
bool isKeyword(const QString &word);

// An identifier of C ([A-Za-z_][A-Za-z0-9_]*) that is no keyword.
bool isIdentifier(const QString &name);

// A variable name that can stand in a static initialiser: an identifier
// with ".member", "->member" or "[constant]" parts, or "&" of such (with or
// without parentheses around it), none of its names a keyword.
bool isAddressable(const QString &name);

// A setting that names a function written as C: empty (no function) or an
// identifier that is no keyword, blanks at both ends aside.
bool isFunctionSetting(const QString &value);

// A setting that names header files written into "#include" lines, blanks
// between them: no name holds a line break or another control character,
// a quote, an angle bracket or a comment mark, which would end the include
// line early or open a comment in the code that follows.
bool isHeaderSetting(const QString &value);
} // namespace CNames

#endif
