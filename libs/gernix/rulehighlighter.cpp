/*
 * Builds formats and rules for regular-expression highlighters and paints them onto one text block
 * at a time. highlightBlock stays pure virtual, so a subclass supplies it and calls the passes
 * from there; of two passes, the later one wins where they overlap.
 */
#include "rulehighlighter.h"

RuleHighlighter::RuleHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

QTextCharFormat RuleHighlighter::makeFormat(Qt::GlobalColor color, int weight, bool italic)
{
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    // A negative weight leaves the property unset, so the document font's weight applies.
    if (weight >= 0)
        format.setFontWeight(weight);
    if (italic)
        format.setFontItalic(true);
    return format;
}

HighlightRule RuleHighlighter::makeRule(const QString &pattern, const QTextCharFormat &format)
{
    return HighlightRule{QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp), format};
}

void RuleHighlighter::addWordRules(QVector<HighlightRule> &rules, const QStringList &words,
                                   const QTextCharFormat &format)
{
    // Words enter the pattern unescaped, so a regular-expression metacharacter keeps its special
    // meaning.
    for (const QString &word : words)
        rules.append(makeRule(QStringLiteral("\\b") + word + QStringLiteral("\\b"), format));
}

void RuleHighlighter::applyRules(const QString &text, const QVector<HighlightRule> &rules)
{
    for (const HighlightRule &rule : rules) {
        // Matching stores its result in the QRegExp object; the copy keeps that out of the shared
        // rule.
        QRegExp pattern = rule.pattern;
        int index = pattern.indexIn(text, 0);
        while (index >= 0) {
            const int length = pattern.matchedLength();
            setFormat(index, length, rule.format);
            // Every rule matches at least one character; the guard keeps an
            // empty match from looping for ever all the same.
            index = pattern.indexIn(text, index + qMax(length, 1));
        }
    }
}

void RuleHighlighter::applyMultiLineComment(const QString &text, const QRegExp &commentStart,
                                            const QRegExp &commentEnd, const QTextCharFormat &format)
{
    QRegExp start = commentStart;
    QRegExp end = commentEnd;
    setCurrentBlockState(0);
    int startIndex = previousBlockState() == 1 ? 0 : start.indexIn(text);
    while (startIndex >= 0) {
        const int endIndex = end.indexIn(text, startIndex);
        int length;
        if (endIndex < 0) {
            setCurrentBlockState(1);
            length = text.length() - startIndex;
        } else {
            length = endIndex - startIndex + end.matchedLength();
        }
        setFormat(startIndex, length, format);
        startIndex = start.indexIn(text, startIndex + qMax(length, 1));
    }
}
