#pragma once
// A C++ source read as the rules of the layers tests see it: its code with comments and the
// insides of literals blanked out, and its string literals (adjacent ones joined, as the
// compiler joins them), each with the line it starts on.
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

namespace syt::test {

struct Literal {
    int line = 0;
    QString text;  // the characters between the quotes, escapes as written
};

struct SourceText {
    QStringList code;   // per line: the code, with comments and literal contents as blanks
    QStringList plain;  // per line: the code with its literals, without comments
    QVector<Literal> literals;
};

inline SourceText ReadSource(const QString& text)
{
    SourceText out;
    QString code, plain;
    int line = 1;
    bool joinable = false;  // the last thing outside blanks and comments was a string literal
    const qsizetype n = text.size();
    auto identChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == u'\n') {
            out.code << code;
            out.plain << plain;
            code.clear();
            plain.clear();
            ++line;
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && text[i + 1] == u'/') {
            while (i < n && text[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            i += 2;
            while (i < n && !(text[i] == u'*' && i + 1 < n && text[i + 1] == u'/')) {
                if (text[i] == u'\n') {
                    out.code << code;
                    out.plain << plain;
                    code.clear();
                    plain.clear();
                    ++line;
                }
                ++i;
            }
            i += 2;
            continue;
        }
        const bool raw = c == u'R' && i + 1 < n && text[i + 1] == u'"' && (i == 0 || !identChar(text[i - 1]) ||
                                                                              text.mid(i - 2, 2) == QLatin1String("u8") ||
                                                                              text[i - 1] == u'u' || text[i - 1] == u'U' ||
                                                                              text[i - 1] == u'L');
        if (c == u'"' || raw) {
            const int start = line;
            const qsizetype from = i;
            QString body;
            if (raw) {
                const qsizetype open = text.indexOf(u'(', i + 2);
                const QString close = u')' + text.mid(i + 2, open - i - 2) + u'"';
                const qsizetype end = text.indexOf(close, open + 1);
                body = text.mid(open + 1, (end < 0 ? n : end) - open - 1);
                i = end < 0 ? n : end + close.size();
            } else {
                qsizetype j = i + 1;
                while (j < n && text[j] != u'"' && text[j] != u'\n') {
                    if (text[j] == u'\\' && j + 1 < n)
                        ++j;
                    ++j;
                }
                body = text.mid(i + 1, j - i - 1);
                i = j + 1;
            }
            line += int(body.count(u'\n'));
            const QStringList spans = text.mid(from, i - from).split(u'\n');
            for (qsizetype k = 0; k + 1 < spans.size(); ++k) {
                out.code << code;
                out.plain << plain + spans[k];
                code.clear();
                plain.clear();
            }
            plain += spans.last();
            code += QStringLiteral("\"\"");
            if (joinable && !out.literals.isEmpty())
                out.literals.last().text += body;
            else
                out.literals.append({start, body});
            joinable = true;
            continue;
        }
        if (c == u'\'' && !(i > 0 && identChar(text[i - 1]) && text[i - 1].isDigit())) {
            // A character literal; a digit separator (1'000) is left as code.
            qsizetype j = i + 1;
            while (j < n && text[j] != u'\'' && text[j] != u'\n') {
                if (text[j] == u'\\' && j + 1 < n)
                    ++j;
                ++j;
            }
            code += QStringLiteral("''");
            plain += text.mid(i, j + 1 - i);
            i = j + 1;
            joinable = false;
            continue;
        }
        if (!c.isSpace())
            joinable = false;
        code += c;
        plain += c;
        ++i;
    }
    out.code << code;
    out.plain << plain;
    return out;
}

// Whether a literal is SQL text: a statement's start, or a table of ours read or written.
inline bool IsSqlText(const QString& literal)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\b.*\bfrom\b|^\s*(insert\s+into|delete\s+from|update\s+\w+\s+set|(create|drop)\s+(table|view|index|trigger)|alter\s+table|pragma)\b|\bfrom\s+t_\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(literal).hasMatch();
}

}  // namespace syt::test
