#include "cnames.h"

#include <QRegularExpression>
#include <QSet>

namespace CNames
{
bool isKeyword(const QString &word)
{
    static const QSet<QString> keywords = [] {
        QSet<QString> set;
        for (const char *k : {"auto",          "break",        "case",         "char",         "const",
                              "continue",      "default",      "do",           "double",       "else",
                              "enum",          "extern",       "float",        "for",          "goto",
                              "if",            "inline",       "int",          "long",         "register",
                              "restrict",      "return",       "short",        "signed",       "sizeof",
                              "static",        "struct",       "switch",       "typedef",      "union",
                              "unsigned",      "void",         "volatile",     "while",        "_Bool",
                              "_Complex",      "_Imaginary",   "_Alignas",     "_Alignof",     "_Atomic",
                              "_Generic",      "_Noreturn",    "_Static_assert", "_Thread_local", "_BitInt",
                              "_Decimal32",    "_Decimal64",   "_Decimal128",  "alignas",      "alignof",
                              "bool",          "constexpr",    "false",        "nullptr",      "static_assert",
                              "thread_local",  "true",         "typeof",       "typeof_unqual"})
            set.insert(QLatin1String(k));
        return set;
    }();
    return keywords.contains(word);
}

bool isIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch() && !isKeyword(name);
}

bool isAddressable(const QString &name)
{
    static const QString operand = QStringLiteral(
        "[A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*|->[A-Za-z_][A-Za-z0-9_]*"
        "|\\[(?:0[xX][0-9A-Fa-f]+|[0-9]+)[uUlL]*\\])*");
    static const QRegularExpression pattern(QStringLiteral("^(?:%1|&%1|&\\(%1\\))$").arg(operand));
    if (!pattern.match(name).hasMatch())
        return false;
    // The names of the expression; the digits and suffixes of a constant
    // index follow a digit and are no name.
    static const QRegularExpression word(QStringLiteral("(?<![A-Za-z0-9_])[A-Za-z_][A-Za-z0-9_]*"));
    for (auto it = word.globalMatch(name); it.hasNext();) {
        if (isKeyword(it.next().captured()))
            return false;
    }
    return true;
}

bool isFunctionSetting(const QString &value)
{
    const QString name = value.trimmed();
    return name.isEmpty() || isIdentifier(name);
}

bool isHeaderSetting(const QString &value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('"') || c == QLatin1Char('\'')
            || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return !value.contains(QLatin1String("/*")) && !value.contains(QLatin1String("*/"))
        && !value.contains(QLatin1String("//"));
}
} // namespace CNames
