/*
 * Defines syntax highlighters for several text formats, each with a rule list and character
 * formats built in its constructor. Qt calls highlightBlock for one text block at a time, and that
 * method hands the list to applyRules of the base class. The C and PLC classes follow with
 * applyMultiLineComment, since their comments can run over several blocks.
 */
#include "highlighters.h"

namespace {

// This and the bold weight match QFont::Normal and QFont::Bold on the Qt 5 weight scale.
const int normalWeight = 50;
const int boldWeight = 75;

// Text between two double quotes, greedy.
const char stringPattern[] = "\".*\"";

} // namespace

AnsiCHighlighter::AnsiCHighlighter(QTextDocument *document)
    : RuleHighlighter(document)
{
    // The formats are set up before the rules, because each rule is built with its format as an
    // argument.
    keywordFormat = makeFormat(Qt::darkBlue, boldWeight);
    qtClassFormat = makeFormat(Qt::darkMagenta, boldWeight);
    lineCommentFormat = makeFormat(Qt::darkYellow);
    blockCommentFormat = makeFormat(Qt::darkYellow);
    stringFormat = makeFormat(Qt::darkGreen);
    functionFormat = makeFormat(Qt::blue, -1, true);
    preprocessorFormat = makeFormat(Qt::darkRed);

    addWordRules(rules,
                 {"char", "class", "const", "double", "enum", "explicit", "friend", "inline", "int", "long",
                  "namespace", "operator", "private", "protected", "public", "short", "signals", "signed",
                  "slots", "static", "struct", "template", "typedef", "typename", "union", "unsigned",
                  "virtual", "void", "volatile"},
                 keywordFormat);
    // Needs at least one letter after the Q, so QString matches and a lone Q does not.
    rules.append(makeRule(QStringLiteral("\\bQ[A-Za-z]+\\b"), qtClassFormat));
    rules.append(makeRule(QStringLiteral("//[^\n]*"), lineCommentFormat));
    // In f("a", "b") the greedy pattern gives one match from the first quote to the last, comma
    // included.
    rules.append(makeRule(QString::fromLatin1(stringPattern), stringFormat));
    // The lookahead demands a bracket but keeps it out of the match: foo(1) colours foo, while foo
    // (1) with a space gives no match.
    rules.append(makeRule(QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()"), functionFormat));
    rules.append(makeRule(QStringLiteral("#[a-z]*"), preprocessorFormat));

    // The star is escaped because it is a quantifier in a regular expression.
    commentStart = QRegExp(QStringLiteral("/\\*"));
    commentEnd = QRegExp(QStringLiteral("\\*/"));
}

void AnsiCHighlighter::highlightBlock(const QString &text)
{
    applyRules(text, rules);
    // Runs after the rules. In QSyntaxHighlighter a later format replaces an earlier one on the
    // same characters, so the order of the two calls matters for keywords inside a block comment.
    applyMultiLineComment(text, commentStart, commentEnd, blockCommentFormat);
}

EdsHighlighter::EdsHighlighter(QTextDocument *document)
    : RuleHighlighter(document)
{
    keyFormat = makeFormat(Qt::darkBlue, normalWeight);
    valueKeyFormat = makeFormat(Qt::darkRed, boldWeight);
    commentFormat = makeFormat(Qt::darkYellow);
    stringFormat = makeFormat(Qt::darkGreen);
    sectionFormat = makeFormat(Qt::red);

    addWordRules(rules,
                 {"SupportedObjects", "ParameterName", "ObjectType", "DataType", "AccessType", "DefaultValue",
                  "PDOMapping", "SubNumber", "LowLimit", "HighLimit", "ObjFlags"},
                 keyFormat);
    addWordRules(rules, {"Denotation", "ParameterValue"}, valueKeyFormat);
    // Takes the rest of the line from the first semicolon on, wherever that stands.
    rules.append(makeRule(QStringLiteral(";[^\n]*"), commentFormat));
    rules.append(makeRule(QString::fromLatin1(stringPattern), stringFormat));
    // The brackets belong to the match, so a header such as [DeviceInfo] is coloured as a whole.
    rules.append(makeRule(QStringLiteral("\\[.*\\]"), sectionFormat));
}

void EdsHighlighter::highlightBlock(const QString &text)
{
    applyRules(text, rules);
}

DBCHighlighter::DBCHighlighter(QTextDocument *document)
    : RuleHighlighter(document)
{
    keywordFormat = makeFormat(Qt::darkBlue, normalWeight);
    j1939KeywordFormat = makeFormat(Qt::darkRed, boldWeight);
    commentFormat = makeFormat(Qt::darkYellow);
    stringFormat = makeFormat(Qt::darkGreen);

    // The string rule stands ahead of the keywords here, while the C and EDS lists have it after
    // them.
    rules.append(makeRule(QString::fromLatin1(stringPattern), stringFormat));
    addWordRules(rules, {"NS_", "BS_", "BU_", "BO_", "SG_", "CM_", "Brot", "BA_", "BA_DEF_", "BA_DEF_DEF_"},
                 keywordFormat);
    addWordRules(rules, {"SPN", "J1939PG", "PGN"}, j1939KeywordFormat);
    // The caret ties the comment to the first column: "# note" matches, the same text after a
    // blank does not.
    rules.append(makeRule(QStringLiteral("^#.*"), commentFormat));
}

void DBCHighlighter::highlightBlock(const QString &text)
{
    applyRules(text, rules);
}

PlcHighlighter::PlcHighlighter(QTextDocument *document)
    : RuleHighlighter(document)
{
    blockKeywordFormat = makeFormat(Qt::black, boldWeight);
    typeFormat = makeFormat(Qt::darkRed, boldWeight);
    blockCommentFormat = makeFormat(Qt::darkYellow);

    addWordRules(rules, {"VAR_EXTERNAL", "END_VAR"}, blockKeywordFormat);
    addWordRules(rules,
                 {"BYTE", "WORD", "DWORD", "SINT", "INT", "DINT", "USINT", "UINT", "UDINT", "REAL", "LREAL",
                  "STRING"},
                 typeFormat);

    // Both the bracket and the star are operators in a regular expression, so both are escaped
    // here and in the end pattern.
    commentStart = QRegExp(QStringLiteral("\\(\\*"));
    commentEnd = QRegExp(QStringLiteral("\\*\\)"));
}

void PlcHighlighter::highlightBlock(const QString &text)
{
    applyRules(text, rules);
    applyMultiLineComment(text, commentStart, commentEnd, blockCommentFormat);
}

XMLHighlighter::XMLHighlighter(QTextDocument *document)
    : RuleHighlighter(document)
{
    stringFormat = makeFormat(Qt::darkGreen);
    // With this as the only rule, tags and text outside quotes get no format.
    rules.append(makeRule(QString::fromLatin1(stringPattern), stringFormat));
}

void XMLHighlighter::highlightBlock(const QString &text)
{
    applyRules(text, rules);
}
