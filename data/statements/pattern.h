#pragma once

#include "data/sql/sqltokenizer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace b2b::statements {

// A statement of the catalogue is written as the client sends it, with its
// ":NAME" parameter markers, and with a slot in braces wherever the client
// builds part of the text at run time:
//
//   {list K}     the markers :K1,:K2,...,:Kn, for n values (n >= 1); every
//                list of the same name in one statement has the same length
//   {set A,B,C}  "A=:A,B=:B": the fields a dataset posts, each at most once,
//                in the order they were changed (at least one)
//   {X|Y}        one of the alternatives, each a piece of statement text
//
// Nothing else varies: every value the client sends travels as a parameter.

// How the run-time parts of a statement were filled.
struct Shape {
    int listLength = 0;      // the n of every {list} slot
    QStringList assigned;    // the fields of the {set} slot, in order
    QList<int> alternatives; // the choice of each {X|Y} slot, in order of the text

    friend bool operator==(const Shape &, const Shape &) = default;
};

// The statement text for a shape. A shape that does not fit the pattern
// (a list of no markers, a field the set does not offer, a choice out of
// range or missing) is a programming error and throws std::invalid_argument.
QString render(const QString &pattern, const Shape &shape = {});

// How a text to be matched writes its parameters.
enum class Form {
    // As the data layer receives it: ":NAME" markers.
    Client,
    // As the SQL Server backend sends it (sp_executesql): "@NAME" variables,
    // and the constant '' or N'' where the value of a marker was an empty
    // text, which db-lib cannot send as a parameter.
    Server,
};

// What a text that matches a pattern is made of.
struct Match {
    Shape shape;
    QStringList markers;    // every marker of the text, bare names in order of first use
    QStringList emptyTexts; // the markers written as an empty text constant (Server form)
};

// A pattern read once and matched against many texts. Two texts match when
// their tokens are equal after white space is normalised (white space
// between tokens counts for nothing, inside a literal for all); literals are
// compared as values (1201 and 1201.0 are one number, 'A' and N'A' two
// texts), comments never match.
class Pattern {
public:
    explicit Pattern(const QString &pattern);

    std::optional<Match> match(QStringView text, Form form) const;
    // The same for a text already read into tokens, white space left out:
    // one reading serves every pattern a text is tried against.
    std::optional<Match> match(const QList<sql::SqlToken> &tokens, Form form) const;

    // The tokens `match` compares: those of `text` but its white space.
    static QList<sql::SqlToken> tokensToMatch(QStringView text);

    // One piece of a pattern: a token to be found as it is, a marker, or a slot.
    struct Element {
        enum class Kind { Token, Marker, List, Set, Alternatives };
        Kind kind = Kind::Token;
        sql::SqlToken token{sql::SqlToken::Kind::Symbol, {}}; // Token
        QString name;                                         // Marker, List: the bare name
        QStringList fields;                                   // Set
        std::vector<std::vector<Element>> alternatives;       // Alternatives
    };

private:
    std::vector<Element> m_elements;
};

} // namespace b2b::statements
