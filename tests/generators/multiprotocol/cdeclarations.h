/*
 * Scans C source by token patterns, without a preprocessor or a table of known types. read() first
 * has code() blank comments and literals, takes the macro names from the directive lines and turns
 * the remaining lines into one flat token list. It then walks that list with a stack of brace
 * contexts and gathers tokens into a statement until a semicolon or brace decides what it was.
 * Finished statements go to declarators(), inside a function only after isLocalDeclaration() has
 * accepted them. Nothing is kept between calls except constant tables, and the braces of all #if
 * branches taken together must balance for the stack to stay right.
 */
#ifndef CDECLARATIONS_H
#define CDECLARATIONS_H

// The names a C file declares, read from its text as the generators write
// it: the macros of its #define lines, the names declared at file scope
// (variables, functions, typedefs, structure, union and enumeration tags,
// enumeration constants), and for each function defined in it the names its
// parameters and locals take and the names its body uses. Every branch of
// an #if counts, so a name declared under any configuration is found.

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace CDeclarations {

// A name declared in two blocks of the body stands twice in locals. The set of used words also
// holds keywords and the declared names themselves; a parameter is in it only if the body mentions
// it.
struct Function
{
    QString name;
    QStringList locals; // parameters and names declared in the body
    QSet<QString> used; // every identifier of the body
};

// The lists keep repeats: a function with a prototype and a definition is in names twice, and a
// macro defined in both branches of an #if is in macros twice. An #undef removes nothing.
struct File
{
    QStringList macros;
    QStringList names; // of file scope
    QList<Function> functions;
};

namespace detail {

inline bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// The first character decides, because the tokenizer in read() keeps an identifier whole. Keywords
// are words too, so callers that want names must also ask isKeyword().
inline bool isWord(const QString &token)
{
    return !token.isEmpty() && isWordStart(token.at(0));
}

inline bool isKeyword(const QString &word)
{
    // Type names from typedefs are not in the table and pass as ordinary identifiers. The callers
    // tell them from declared names by the token that follows.
    static const QSet<QString> words = {
        QStringLiteral("auto"),     QStringLiteral("break"),    QStringLiteral("case"),     QStringLiteral("char"),
        QStringLiteral("const"),    QStringLiteral("continue"), QStringLiteral("default"),  QStringLiteral("do"),
        QStringLiteral("double"),   QStringLiteral("else"),     QStringLiteral("enum"),     QStringLiteral("extern"),
        QStringLiteral("float"),    QStringLiteral("for"),      QStringLiteral("goto"),     QStringLiteral("if"),
        QStringLiteral("inline"),   QStringLiteral("int"),      QStringLiteral("long"),     QStringLiteral("register"),
        QStringLiteral("restrict"), QStringLiteral("return"),   QStringLiteral("short"),    QStringLiteral("signed"),
        QStringLiteral("sizeof"),   QStringLiteral("static"),   QStringLiteral("struct"),   QStringLiteral("switch"),
        QStringLiteral("typedef"),  QStringLiteral("union"),    QStringLiteral("unsigned"), QStringLiteral("void"),
        QStringLiteral("volatile"), QStringLiteral("while"),    QStringLiteral("_Bool")};
    return words.contains(word);
}

// The text with comments, string and character literals blanked (a literal
// becomes "0"), line breaks kept; continued lines joined.
inline QString code(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // Joining keeps a macro of several lines on its directive line, which read() drops as a
        // whole. Otherwise the second line of the macro would be read as C code.
        if (c == QLatin1Char('\\') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
            ++i;
            out += QLatin1Char(' ');
        } else if (text.midRef(i, 2) == QLatin1String("/*")) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            for (int j = i; j < stop; ++j)
                out += text.at(j) == QLatin1Char('\n') ? QLatin1Char('\n') : QLatin1Char(' ');
            // The loop's own increment then moves on to the first character after the comment.
            i = stop - 1;
        } else if (text.midRef(i, 2) == QLatin1String("//")) {
            // Stops in front of the line break, so the next pass copies it and the following line
            // stays separate.
            while (i + 1 < n && text.at(i + 1) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            // A backslash skips the character after it, so an escaped quote does not end the
            // literal. Only the kind of quote that opened the literal closes it, which lets "it's"
            // pass as one.
            while (j < n && text.at(j) != c && text.at(j) != QLatin1Char('\n'))
                j += text.at(j) == QLatin1Char('\\') ? 2 : 1;
            // The zero leaves a token where a value stood, and the spaces keep it apart from an
            // identifier directly beside the literal.
            out += QLatin1String(" 0 ");
            i = j;
        } else {
            out += c;
        }
    }
    return out;
}

// The declarators of a declaration's tokens: the identifier of each,
// outside parentheses, brackets and initialisers.
inline QStringList declarators(const QStringList &tokens)
{
    QStringList names;
    int depth = 0;
    bool initialiser = false;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString &t = tokens.at(i);
        if (t == QLatin1String("(") || t == QLatin1String("[")) {
            ++depth;
        } else if (t == QLatin1String(")") || t == QLatin1String("]")) {
            --depth;
        } else if (depth > 0) {
            // Commas in parentheses are passed over here, so in a = f(1, 2), b the initialiser of
            // a lasts until the comma before b.
            continue;
        } else if (t == QLatin1String("=")) {
            initialiser = true;
        } else if (t == QLatin1String(",")) {
            initialiser = false;
        } else if (!initialiser && isWord(t) && !isKeyword(t)) {
            // The following token separates the declared name from its type, which is followed by
            // another word or a star. From static UNSIGNED8 a, *b[4]; this takes a and b:
            // UNSIGNED8 is followed by a, and the 4 lies within brackets.
            const QString next = tokens.value(i + 1, QStringLiteral(";"));
            if (next == QLatin1String(";") || next == QLatin1String(",") || next == QLatin1String("=")
                || next == QLatin1String("[") || next == QLatin1String("("))
                names << t;
        }
    }
    return names;
}

// Whether a statement of a function body declares names: storage classes
// and qualifiers, a type (a name or a type keyword), pointers, then the
// declared name.
inline bool isLocalDeclaration(const QStringList &tokens)
{
    // These words may stand before the type in any number and order, and are skipped before the
    // type is looked for.
    static const QSet<QString> leading = {QStringLiteral("static"), QStringLiteral("const"),
                                          QStringLiteral("volatile"), QStringLiteral("register"),
                                          QStringLiteral("extern"), QStringLiteral("unsigned"),
                                          QStringLiteral("signed")};
    static const QSet<QString> types = {QStringLiteral("char"),   QStringLiteral("int"),    QStringLiteral("short"),
                                        QStringLiteral("long"),   QStringLiteral("float"),  QStringLiteral("double"),
                                        QStringLiteral("void"),   QStringLiteral("_Bool"),  QStringLiteral("struct"),
                                        QStringLiteral("union"),  QStringLiteral("enum")};
    int k = 0;
    while (k < tokens.size() && leading.contains(tokens.at(k)))
        ++k;
    // A keyword that is not a type ends the test here, which rules out return x; and goto end;
    // although they look like a type and a name.
    if (k >= tokens.size() || !isWord(tokens.at(k)) || (isKeyword(tokens.at(k)) && !types.contains(tokens.at(k))))
        return false;
    // The keyword and its tag together form the type, as in struct S *p;.
    if (tokens.at(k) == QLatin1String("struct") || tokens.at(k) == QLatin1String("union")
        || tokens.at(k) == QLatin1String("enum"))
        ++k;
    ++k;
    while (k < tokens.size() && tokens.at(k) == QLatin1String("*"))
        ++k;
    // Assignments and calls fail at this point: in x = 1; and f(x); no word follows the first one.
    if (k + 1 >= tokens.size() || !isWord(tokens.at(k)) || isKeyword(tokens.at(k)))
        return false;
    const QString &next = tokens.at(k + 1);
    // An opening parenthesis is not accepted, so a prototype inside a body adds no local, whereas
    // declarators() would take its name.
    return next == QLatin1String(";") || next == QLatin1String(",") || next == QLatin1String("=")
        || next == QLatin1String("[");
}

} // namespace detail

inline File read(const QString &text)
{
    using namespace detail;
    File file;
    QStringList tokens;
    static const QRegularExpression define(QStringLiteral("^\\s*#\\s*define\\s+([A-Za-z_][A-Za-z0-9_]*)"));
    // The order of the alternatives matters. A number is taken with its letters, so 0xffu leaves
    // no stray identifier xffu, and the arrow is matched before the single character that would
    // split it.
    static const QRegularExpression token(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*|[0-9][A-Za-z0-9_.]*|->|\\S"));
    for (const QString &line : code(text).split(QLatin1Char('\n'))) {
        // Only the directive line is dropped, so the code of all branches follows one another in
        // the token list.
        if (line.trimmed().startsWith(QLatin1Char('#'))) {
            const QRegularExpressionMatch m = define.match(line);
            if (m.hasMatch())
                file.macros << m.captured(1);
            continue;
        }
        auto it = token.globalMatch(line);
        while (it.hasNext())
            tokens << it.next().captured();
    }

    // Body is the outermost brace of a function and Block a brace that fits none of the other
    // kinds, such as that of an if or a loop. In Initialiser and Record just the nested braces are
    // followed, so structure members are not reported.
    enum Context { FileScope, Body, Block, Initialiser, Record, Enumeration };
    QList<Context> stack{FileScope};
    QStringList statement;
    Function function;
    // While this is above zero a semicolon does not end the statement, which keeps the head of a
    // for loop together.
    int parens = 0;
    // Searches the whole stack, since a declaration may lie in a block nested in the body.
    const auto inFunction = [&stack]() { return stack.contains(Body); };
    const auto declare = [&](const QStringList &names) {
        if (inFunction())
            function.locals += names;
        else
            file.names += names;
    };
    for (int i = 0; i < tokens.size(); ++i) {
        const QString &t = tokens.at(i);
        const Context context = stack.last();
        // Done before the contexts are told apart, because the branches below leave the loop early
        // and would miss words used in initialisers.
        if (inFunction() && isWord(t))
            function.used.insert(t);
        if (context == Initialiser || context == Record) {
            if (t == QLatin1String("{"))
                stack << context;
            else if (t == QLatin1String("}"))
                stack.removeLast();
            // A structure's body ends; its declarators follow.
            if (context == Record && stack.last() != Record && stack.last() != Initialiser)
                statement << QStringLiteral("}");
            continue;
        }
        if (context == Enumeration) {
            // A constant follows the opening brace or a comma. In { A = B, C } the B follows an
            // equals sign and is not declared.
            const QString previous = tokens.value(i - 1);
            if (t == QLatin1String("}")) {
                stack.removeLast();
                // The brace stays in the statement as a separator. For enum E { A } e; the
                // statement becomes enum E } e ;, so declarators() finds e but not E, which was
                // declared at the opening brace. Records are treated alike.
                statement << t;
            } else if (isWord(t) && (previous == QLatin1String("{") || previous == QLatin1String(","))) {
                declare({t});
            }
            continue;
        }
        if (t == QLatin1String("(")) {
            ++parens;
        } else if (t == QLatin1String(")")) {
            --parens;
        } else if (t == QLatin1String("{") && parens == 0) {
            const QString previous = statement.value(statement.size() - 1);
            if (previous == QLatin1String("=") || previous == QLatin1String(",")) {
                stack << Initialiser;
                // One placeholder token stands for the whole list, and the statement goes on: in
                // int a[2] = { 1, 2 }, b; both a and b are found at the semicolon.
                statement << QStringLiteral("{}");
                continue;
            }
            const int tag = qMax(statement.lastIndexOf(QStringLiteral("struct")),
                                 statement.lastIndexOf(QStringLiteral("union")));
            const int enumeration = statement.lastIndexOf(QStringLiteral("enum"));
            if (tag >= 0 || enumeration >= 0) {
                // A type without a tag has no token here yet, so value() gives an empty string and
                // nothing is declared.
                const QString name = statement.value(qMax(tag, enumeration) + 1);
                if (isWord(name))
                    declare({name});
                stack << (tag > enumeration ? Record : Enumeration);
                continue;
            }
            // The file scope condition keeps if (x) { inside a body, which also has a parenthesis
            // before its brace, from starting a function.
            if (context == FileScope && previous == QLatin1String(")")) {
                // A function definition: its name and its parameters.
                const int open = statement.indexOf(QStringLiteral("("));
                function = Function();
                function.name = open > 0 ? statement.at(open - 1) : QString();
                file.names << function.name;
                int depth = 0;
                for (int k = open; k >= 0 && k < statement.size(); ++k) {
                    const QString &p = statement.at(k);
                    depth += p == QLatin1String("(") ? 1 : p == QLatin1String(")") ? -1 : 0;
                    const QString next = statement.value(k + 1);
                    // At depth 1 a parameter's name stands before a comma, a bracket or the
                    // closing parenthesis. From (UNSIGNED8 a, int b[4]) this takes a and b; in
                    // (void) the keyword test prevents an entry.
                    if (depth == 1 && isWord(p) && !isKeyword(p)
                        && (next == QLatin1String(",") || next == QLatin1String(")") || next == QLatin1String("[")))
                        function.locals << p;
                }
                stack << Body;
            } else {
                stack << Block;
            }
            statement.clear();
            continue;
        } else if (t == QLatin1String("}") && parens == 0) {
            if (context == Body) {
                // Added at the closing brace, when locals and used words are complete, so the
                // functions stand in the order of the text.
                file.functions << function;
                function = Function();
            }
            // The file scope at the bottom must remain, since last() needs an entry on the next
            // pass even after a surplus brace.
            if (stack.size() > 1)
                stack.removeLast();
            statement.clear();
            continue;
        } else if (t == QLatin1String(";") && parens == 0) {
            // The semicolon is kept because both helpers recognise the last name by the token
            // after it.
            statement << t;
            if (context == FileScope)
                file.names += declarators(statement);
            else if (isLocalDeclaration(statement))
                function.locals += declarators(statement);
            statement.clear();
            continue;
        }
        statement << t;
    }
    return file;
}

} // namespace CDeclarations

#endif
