#ifndef HIGHLIGHTERS_H
#define HIGHLIGHTERS_H

#include "rulehighlighter.h"

// C sources and headers: keywords, Qt class names, comments, strings,
// function names and preprocessor words.
class GERNIX_EXPORT AnsiCHighlighter : public RuleHighlighter
{
    Q_OBJECT

public:
    explicit AnsiCHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QVector<HighlightRule> rules;
    QRegExp commentStart;
    QRegExp commentEnd;
    QTextCharFormat keywordFormat;
    QTextCharFormat qtClassFormat;
    QTextCharFormat lineCommentFormat;
    QTextCharFormat blockCommentFormat;
    QTextCharFormat stringFormat;
    QTextCharFormat functionFormat;
    QTextCharFormat preprocessorFormat;
};

// EDS and DCF device descriptions: keys, value keys, comments, strings and
// section headers.
class GERNIX_EXPORT EdsHighlighter : public RuleHighlighter
{
    Q_OBJECT

public:
    explicit EdsHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QVector<HighlightRule> rules;
    QTextCharFormat keyFormat;
    QTextCharFormat valueKeyFormat;
    QTextCharFormat commentFormat;
    QTextCharFormat stringFormat;
    QTextCharFormat sectionFormat;
};

// DBC databases: strings, keywords, J1939 keywords and comment lines.
class GERNIX_EXPORT DBCHighlighter : public RuleHighlighter
{
    Q_OBJECT

public:
    explicit DBCHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QVector<HighlightRule> rules;
    QTextCharFormat keywordFormat;
    QTextCharFormat j1939KeywordFormat;
    QTextCharFormat commentFormat;
    QTextCharFormat stringFormat;
};

// Plain text: IEC 61131-3 declaration keywords, elementary type names and
// (* ... *) comments.
class GERNIX_EXPORT PlcHighlighter : public RuleHighlighter
{
    Q_OBJECT

public:
    explicit PlcHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QVector<HighlightRule> rules;
    QRegExp commentStart;
    QRegExp commentEnd;
    QTextCharFormat blockKeywordFormat;
    QTextCharFormat typeFormat;
    QTextCharFormat blockCommentFormat;
};

// XML: quoted attribute values.
class GERNIX_EXPORT XMLHighlighter : public RuleHighlighter
{
    Q_OBJECT

public:
    explicit XMLHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QVector<HighlightRule> rules;
    QTextCharFormat stringFormat;
};

#endif // HIGHLIGHTERS_H
