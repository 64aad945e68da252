#ifndef RULEHIGHLIGHTER_H
#define RULEHIGHLIGHTER_H

#include "gernix_global.h"

#include <QRegExp>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

// One highlighting rule: every match of the pattern gets the format.
struct HighlightRule
{
    QRegExp pattern;
    QTextCharFormat format;
};

// Common passes of the regular-expression highlighters: the rule pass, in
// rule order (later rules override earlier ones where matches overlap), and
// the multi-line comment pass with block state 1 for "ends inside an open
// comment".
class GERNIX_EXPORT RuleHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit RuleHighlighter(QTextDocument *document);

protected:
    static QTextCharFormat makeFormat(Qt::GlobalColor color, int weight = -1, bool italic = false);
    static HighlightRule makeRule(const QString &pattern, const QTextCharFormat &format);
    // "\b" + word + "\b" for each word.
    static void addWordRules(QVector<HighlightRule> &rules, const QStringList &words,
                             const QTextCharFormat &format);

    void applyRules(const QString &text, const QVector<HighlightRule> &rules);
    void applyMultiLineComment(const QString &text, const QRegExp &commentStart, const QRegExp &commentEnd,
                               const QTextCharFormat &format);
};

#endif // RULEHIGHLIGHTER_H
