/*
 * Reads a catalogue statement with braced slots into a list of elements, writes the text for a
 * given shape, and matches a received text against the elements. walk splits the pattern into
 * plain text and slots. The constructor tokenizes the plain text and each alternative, leaving out
 * white space and turning parameter tokens into markers. Matcher walks the elements over the
 * received tokens and records the markers, the list length, the set's fields and the alternatives
 * chosen in a Match. An alternative puts its choice in front of the remaining elements, matches to
 * the end, and tries the next choice if that fails.
 */
#include "pattern.h"

#include "data/sql/decimal.h"

#include <stdexcept>

namespace b2b::statements {

namespace {

using sql::SqlToken;
using Element = Pattern::Element;
using Elements = std::vector<Element>;

// Every malformed pattern or shape that does not fit ends here, with the pattern text and the
// reason in the exception message.
[[noreturn]] void fail(const QString &pattern, const char *why)
{
    throw std::invalid_argument(QStringLiteral("statement pattern '%1': %2")
                                    .arg(pattern, QLatin1StringView(why))
                                    .toStdString());
}

// A slot of the pattern text: what stands between its braces.
struct Slot {
    // Only the member for the slot's kind is filled; readSlot leaves the others empty.
    enum class Kind { List, Set, Alternatives };
    Kind kind;
    QString name;             // List
    QStringList fields;       // Set
    QStringList alternatives; // Alternatives
};

// The kind comes from the leading keyword: "list " and a name, or "set " and comma-separated
// fields, each trimmed. Otherwise it is a "|"-separated choice whose alternatives stay untrimmed,
// so render writes their spaces as given. For example, "set A, B" gives the fields A and B.
Slot readSlot(const QString &pattern, QStringView inside)
{
    if (inside.startsWith(u"list ")) {
        const QString name = inside.mid(5).trimmed().toString();
        if (name.isEmpty())
            fail(pattern, "a list without a name");
        return {Slot::Kind::List, name, {}, {}};
    }
    if (inside.startsWith(u"set ")) {
        QStringList fields;
        for (const QStringView field : inside.mid(4).split(u','))
            fields.append(field.trimmed().toString());
        // An empty field comes from a doubled or trailing comma, as in "set A,,B".
        if (fields.contains(QString()))
            fail(pattern, "a set with an empty field");
        return {Slot::Kind::Set, {}, fields, {}};
    }
    if (!inside.contains(u'|'))
        fail(pattern, "a slot that is no list, set or choice");
    QStringList alternatives;
    for (const QStringView alternative : inside.split(u'|'))
        alternatives.append(alternative.toString());
    return {Slot::Kind::Alternatives, {}, {}, alternatives};
}

// Calls `text` for each piece of plain text and `slot` for each slot, in order.
template <typename TextPart, typename SlotPart>
void walk(const QString &pattern, TextPart &&text, SlotPart &&slot)
{
    qsizetype at = 0;
    while (at < pattern.size()) {
        const qsizetype open = pattern.indexOf(u'{', at);
        if (open < 0) {
            text(QStringView(pattern).mid(at));
            return;
        }
        // A slot ends at the first '}' after its '{', so slots cannot nest.
        const qsizetype close = pattern.indexOf(u'}', open);
        if (close < 0)
            fail(pattern, "a slot without its closing brace");
        text(QStringView(pattern).mid(at, open - at));
        slot(readSlot(pattern, QStringView(pattern).mid(open + 1, close - open - 1)));
        at = close + 1;
    }
}

// White space is left out to agree with tokensToMatch. A parameter token loses its first
// character, so ":K1" becomes the marker "K1".
void appendTokens(Elements &elements, QStringView text)
{
    for (const SqlToken &token : sql::tokenizeSql(text)) {
        if (token.kind == SqlToken::Kind::Whitespace)
            continue;
        Element element;
        if (token.kind == SqlToken::Kind::Parameter) {
            element.kind = Element::Kind::Marker;
            element.name = token.text.mid(1);
        } else {
            element.token = token;
        }
        elements.push_back(std::move(element));
    }
}

// True for a literal that starts with N or n, as in N'A'.
bool isNationalLiteral(const QString &literal)
{
    return literal.front() == u'N' || literal.front() == u'n';
}

// Literals are compared as the values they write.
bool sameToken(const SqlToken &expected, const SqlToken &found)
{
    if (expected.kind != found.kind)
        return false;
    switch (expected.kind) {
    case SqlToken::Kind::String:
        // The prefix is compared apart from the rest, which runs from the first quote. So N'A' and
        // n'A' match, but 'A' and N'A' do not.
        return isNationalLiteral(expected.text) == isNationalLiteral(found.text)
               && QStringView(expected.text).mid(expected.text.indexOf(u'\''))
                      == QStringView(found.text).mid(found.text.indexOf(u'\''));
    // Both numbers are rescaled to the larger scale before their texts are compared, so 1201 and
    // 1201.0 are compared at scale 1. If either does not parse, the raw texts must be equal.
    case SqlToken::Kind::Number: {
        const sql::Decimal a = sql::Decimal::fromString(expected.text);
        const sql::Decimal b = sql::Decimal::fromString(found.text);
        if (!a.isValid() || !b.isValid())
            return expected.text == found.text;
        const int scale = std::max(a.scale(), b.scale());
        return a.rescaled(scale).toString() == b.rescaled(scale).toString();
    }
    // Even identical comments fail, so a pattern that holds a comment matches no text.
    case SqlToken::Kind::Comment:
        return false;
    default:
        return expected.text == found.text;
    }
}

// Accepts '' and N'' with N in either case, the constants the server form writes for an empty text
// value.
bool isEmptyTextConstant(const SqlToken &token)
{
    return token.kind == SqlToken::Kind::String
           && (token.text == u"''" || token.text.compare(u"N''", Qt::CaseInsensitive) == 0);
}

class Matcher {
public:
    Matcher(const QList<SqlToken> &tokens, Form form)
        : m_tokens(tokens)
        , m_form(form)
    {}

    // Whether `elements` match the tokens from `at` to the end; the match
    // is left in `state`.
    bool matchAll(const Elements &elements, size_t element, qsizetype at, Match &state) const
    {
        // `at` is the next unmatched token. Tokens, markers, lists and sets move it forward, and
        // the first mismatch ends the match.
        for (; element < elements.size(); ++element) {
            const Element &piece = elements[element];
            switch (piece.kind) {
            case Element::Kind::Token:
                if (at >= m_tokens.size() || !sameToken(piece.token, m_tokens[at]))
                    return false;
                ++at;
                break;
            case Element::Kind::Marker:
                if (!marker(piece.name, at, state))
                    return false;
                break;
            case Element::Kind::List:
                if (!list(piece.name, at, state))
                    return false;
                break;
            case Element::Kind::Set:
                if (!set(piece.fields, at, state))
                    return false;
                break;
            case Element::Kind::Alternatives:
                // An alternatives element takes over all the remaining elements, so the loop never
                // goes on past it.
                return alternatives(piece, elements, element + 1, at, state);
            }
        }
        // Tokens left over make the match fail.
        return at == m_tokens.size();
    }

private:
    bool alternatives(const Element &piece, const Elements &elements, size_t next, qsizetype at,
                      Match &state) const
    {
        for (size_t choice = 0; choice < piece.alternatives.size(); ++choice) {
            Elements rest = piece.alternatives[choice];
            rest.insert(rest.end(), elements.begin() + qsizetype(next), elements.end());
            // Each choice works on a copy of the state, so a failed attempt leaves no markers or
            // choices behind.
            Match attempt = state;
            attempt.shape.alternatives.append(int(choice));
            if (matchAll(rest, 0, at, attempt)) {
                state = std::move(attempt);
                return true;
            }
        }
        return false;
    }

    bool marker(const QString &name, qsizetype &at, Match &state) const
    {
        if (at >= m_tokens.size())
            return false;
        const SqlToken &token = m_tokens[at];
        bool empty = false;
        // In client form the token must be a parameter whose name after its first character equals
        // `name`, letter case aside. In server form it must be an @-word of that name, or an empty
        // text constant.
        if (m_form == Form::Client) {
            if (token.kind != SqlToken::Kind::Parameter
                || QStringView(token.text).mid(1).compare(name, Qt::CaseInsensitive) != 0)
                return false;
        } else if (isEmptyTextConstant(token)) {
            empty = true;
        } else if (token.kind != SqlToken::Kind::Word || !token.text.startsWith(u'@')
                   || QStringView(token.text).mid(1).compare(name, Qt::CaseInsensitive) != 0) {
            return false;
        }
        // A marker used twice is one value: written once as a constant, it
        // is one everywhere.
        const bool seen = state.markers.contains(name, Qt::CaseInsensitive);
        // A marker that is an empty constant in one place and a variable in another fails.
        if (seen && empty != state.emptyTexts.contains(name, Qt::CaseInsensitive))
            return false;
        if (!seen) {
            state.markers.append(name);
            if (empty)
                state.emptyTexts.append(name);
        }
        ++at;
        return true;
    }

    bool isSymbol(qsizetype at, QChar symbol) const
    {
        return at < m_tokens.size() && m_tokens[at].isSymbol(symbol);
    }

    bool list(const QString &name, qsizetype &at, Match &state) const
    {
        // The markers are numbered from 1: for {list K}, the text :K1,:K2 gives a length of 2.
        if (!marker(name + u'1', at, state))
            return false;
        int length = 1;
        for (;;) {
            qsizetype next = at + 1;
            // The comma and the next marker are tried on a copy, so a comma that is not followed
            // by the next numbered marker is left for the elements that follow.
            Match longer = state;
            if (!isSymbol(at, u',') || !marker(name + QString::number(length + 1), next, longer))
                break;
            at = next;
            state = std::move(longer);
            ++length;
        }
        // Lists in one statement must share the length of the first list matched; a list of 2
        // followed by a list of 3 fails.
        if (state.shape.listLength != 0 && state.shape.listLength != length)
            return false;
        state.shape.listLength = length;
        return true;
    }

    bool set(const QStringList &fields, qsizetype &at, Match &state) const
    {
        QStringList assigned;
        // Reads one or more FIELD=marker assignments, separated by commas. Each field must be
        // offered by the slot and used only once, and the order is kept as written.
        do {
            if (!assigned.isEmpty())
                ++at; // the comma
            if (at >= m_tokens.size() || m_tokens[at].kind != SqlToken::Kind::Word)
                return false;
            const QString field = m_tokens[at].text;
            // Field names are compared with their letter case, unlike marker names.
            if (!fields.contains(field) || assigned.contains(field) || !isSymbol(at + 1, u'='))
                return false;
            at += 2;
            if (!marker(field, at, state))
                return false;
            assigned.append(field);
        } while (isSymbol(at, u','));
        state.shape.assigned = assigned;
        return true;
    }

    // Refers to the caller's tokens, so a Matcher must not outlive them.
    const QList<SqlToken> &m_tokens;
    Form m_form;
};

} // namespace

// Copies plain text as it is and writes each slot from the shape: a list as :K1,...,:Kn, a set as
// FIELD=:FIELD in the shape's order, and a choice by its index.
QString render(const QString &pattern, const Shape &shape)
{
    QString text;
    // Counts the choice slots seen so far, so the n-th slot takes shape.alternatives[n].
    qsizetype choice = 0;
    walk(
        pattern, [&](QStringView plain) { text += plain; },
        [&](const Slot &slot) {
            switch (slot.kind) {
            case Slot::Kind::List: {
                if (shape.listLength < 1)
                    fail(pattern, "a list of no markers");
                QStringList markers;
                for (int i = 1; i <= shape.listLength; ++i)
                    markers.append(u':' + slot.name + QString::number(i));
                text += markers.join(u',');
                break;
            }
            case Slot::Kind::Set: {
                QStringList assignments;
                for (const QString &field : shape.assigned) {
                    if (!slot.fields.contains(field))
                        fail(pattern, "a field the set does not offer");
                    assignments.append(field + QStringLiteral("=:") + field);
                }
                // removeDuplicates returns how many it removed, so the fields A,A give 1 and
                // throw.
                if (assignments.isEmpty() || assignments.removeDuplicates() > 0)
                    fail(pattern, "a set of no fields, or of one field twice");
                text += assignments.join(u',');
                break;
            }
            case Slot::Kind::Alternatives:
                if (choice >= shape.alternatives.size() || shape.alternatives[choice] < 0
                    || shape.alternatives[choice] >= slot.alternatives.size())
                    fail(pattern, "a choice out of range");
                text += slot.alternatives[shape.alternatives[choice++]];
                break;
            }
        });
    return text;
}

Pattern::Pattern(const QString &pattern)
{
    walk(
        pattern, [&](QStringView plain) { appendTokens(m_elements, plain); },
        [&](const Slot &slot) {
            Element element;
            switch (slot.kind) {
            case Slot::Kind::List:
                element.kind = Element::Kind::List;
                element.name = slot.name;
                break;
            case Slot::Kind::Set:
                element.kind = Element::Kind::Set;
                element.fields = slot.fields;
                break;
            case Slot::Kind::Alternatives:
                element.kind = Element::Kind::Alternatives;
                for (const QString &alternative : slot.alternatives) {
                    Elements pieces;
                    appendTokens(pieces, alternative);
                    element.alternatives.push_back(std::move(pieces));
                }
                break;
            }
            m_elements.push_back(std::move(element));
        });
}

// Parameter tokens are kept, so that client-form markers can match them.
QList<SqlToken> Pattern::tokensToMatch(QStringView text)
{
    QList<SqlToken> tokens = sql::tokenizeSql(text);
    tokens.removeIf([](const SqlToken &token) { return token.kind == SqlToken::Kind::Whitespace; });
    return tokens;
}

std::optional<Match> Pattern::match(QStringView text, Form form) const
{
    return match(tokensToMatch(text), form);
}

std::optional<Match> Pattern::match(const QList<SqlToken> &tokens, Form form) const
{
    Match found;
    if (!Matcher(tokens, form).matchAll(m_elements, 0, 0, found))
        return std::nullopt;
    return found;
}

} // namespace b2b::statements
