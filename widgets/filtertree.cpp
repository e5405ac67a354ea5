/*
 * Holds the builder's filter as a tree of groups and conditions, and provides the shared operator
 * table that maps each operator to its file word, shown text and value count. nodeAccepts tests a
 * row by calling the cell reader for each condition's field. nodeDescription builds the text for
 * the filter box, and writeNode and fromText convert between the tree and a line-based text file.
 * Empty groups are skipped in testing and description, and a group with nothing to test accepts
 * every row.
 */
#include "widgets/filtertree.h"

#include "core/locale/cellvalues.h"
#include "widgets/gridtexts.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace b2b::widgets {

namespace {

// Builds the table that the builder's operator box, the file words and descriptions all index.
// Values is the number a condition takes: 0, 1 or 2, or -1 for the list operators, which take any
// number.
QList<BuilderOperatorInfo> makeOperators()
{
    QList<BuilderOperatorInfo> all;
    const QStringList names = {
        u"equal"_s,          u"notequal"_s, u"less"_s,       u"lessorequal"_s,   u"greater"_s,
        u"greaterorequal"_s, u"like"_s,     u"notlike"_s,    u"between"_s,       u"notbetween"_s,
        u"blank"_s,          u"notblank"_s, u"beginswith"_s, u"notbeginswith"_s, u"endswith"_s,
        u"notendswith"_s,    u"contains"_s, u"notcontains"_s};
    const QList<FilterOperator> custom = filterOperators();
    // names is matched to filterOperators() by position, so each FilterOperator needs its file
    // word at the same index.
    for (qsizetype i = 0; i < custom.size(); ++i) {
        const FilterOperator op = custom[i];
        all.append({op, names[i], operatorText(op),
                    operatorTakesSecondValue(op) ? 2 : (operatorTakesValue(op) ? 1 : 0)});
    }
    all.append({ListOperator::In, u"in"_s, GridTexts::in(), -1});
    all.append({ListOperator::NotIn, u"notin"_s, GridTexts::notIn(), -1});
    const QList<std::tuple<DatePeriod, QString, QString>> periods = {
        {DatePeriod::Yesterday, u"yesterday"_s, GridTexts::yesterday()},
        {DatePeriod::Today, u"today"_s, GridTexts::today()},
        {DatePeriod::Tomorrow, u"tomorrow"_s, GridTexts::tomorrow()},
        {DatePeriod::LastWeek, u"lastweek"_s, GridTexts::lastWeek()},
        {DatePeriod::LastMonth, u"lastmonth"_s, GridTexts::lastMonth()},
        {DatePeriod::LastYear, u"lastyear"_s, GridTexts::lastYear()},
        {DatePeriod::ThisWeek, u"thisweek"_s, GridTexts::thisWeek()},
        {DatePeriod::ThisMonth, u"thismonth"_s, GridTexts::thisMonth()},
        {DatePeriod::ThisYear, u"thisyear"_s, GridTexts::thisYear()},
        {DatePeriod::NextWeek, u"nextweek"_s, GridTexts::nextWeek()},
        {DatePeriod::NextMonth, u"nextmonth"_s, GridTexts::nextMonth()},
        {DatePeriod::NextYear, u"nextyear"_s, GridTexts::nextYear()},
    };
    for (const auto &[period, name, text] : periods)
        all.append({period, name, text, 0});
    return all;
}

// The first and last day of a period around today.
std::pair<QDate, QDate> daysOf(DatePeriod period, QDate today)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so weeks run Monday to Sunday: a Thursday
    // steps back 3 days, a Sunday 6.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate firstOfMonth(today.year(), today.month(), 1);
    const QDate firstOfYear(today.year(), 1, 1);
    auto week = [&monday](int weeks) {
        const QDate first = monday.addDays(7 * weeks);
        return std::pair{first, first.addDays(6)};
    };
    auto month = [&firstOfMonth](int months) {
        const QDate first = firstOfMonth.addMonths(months);
        // The last day is the next month's first minus one, so a month starting 1 February in a
        // leap year ends on the 29th.
        return std::pair{first, first.addMonths(1).addDays(-1)};
    };
    auto year = [&firstOfYear](int years) {
        const QDate first = firstOfYear.addYears(years);
        return std::pair{first, first.addYears(1).addDays(-1)};
    };
    switch (period) {
    case DatePeriod::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case DatePeriod::Today:
        return {today, today};
    case DatePeriod::Tomorrow:
        return {today.addDays(1), today.addDays(1)};
    case DatePeriod::LastWeek:
        return week(-1);
    case DatePeriod::LastMonth:
        return month(-1);
    case DatePeriod::LastYear:
        return year(-1);
    case DatePeriod::ThisWeek:
        return week(0);
    case DatePeriod::ThisMonth:
        return month(0);
    case DatePeriod::ThisYear:
        return year(0);
    case DatePeriod::NextWeek:
        return week(1);
    case DatePeriod::NextMonth:
        return month(1);
    case DatePeriod::NextYear:
        return year(1);
    }
    // Reached only for a value outside the enum; it gives two null dates.
    return {};
}

QString quoted(const QString &text)
{
    // Only for descriptions; the text is not escaped.
    return u'\'' + text + u'\'';
}

// --- the file's text ---------------------------------------------------------

const QString kHeader = u"b2b-filter 1"_s;

// The join words used in the file; joinOfFile maps them back.
QString fileJoin(FilterJoin join)
{
    switch (join) {
    case FilterJoin::And:
        return u"and"_s;
    case FilterJoin::Or:
        return u"or"_s;
    case FilterJoin::NotAnd:
        return u"notand"_s;
    case FilterJoin::NotOr:
        return u"notor"_s;
    }
    return {};
}

std::optional<FilterJoin> joinOfFile(const QString &word)
{
    for (FilterJoin join :
         {FilterJoin::And, FilterJoin::Or, FilterJoin::NotAnd, FilterJoin::NotOr}) {
        if (fileJoin(join) == word)
            return join;
    }
    return std::nullopt;
}

QString fileString(const QString &text)
{
    QString escaped = text;
    // Backslashes are doubled first, so the backslash added before a quote is not doubled again:
    // a"b\c is written "a\"b\\c". Newlines become \n, so each node stays on one line.
    escaped.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'\n', u"\\n"_s);
    return u'"' + escaped + u'"';
}

// A line's words: bare words and quoted strings; nothing when a quote is open.
std::optional<QStringList> wordsOf(QStringView line)
{
    // A bare word runs to the next space, quotes included, so `"a b" c` gives "a b" and c. Inside
    // quotes a backslash keeps the next character, except that \n gives a newline.
    QStringList words;
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        QString word;
        if (line[i] != u'"') {
            while (i < line.size() && !line[i].isSpace())
                word += line[i++];
            words.append(word);
            continue;
        }
        ++i;
        bool closed = false;
        while (i < line.size()) {
            const QChar c = line[i++];
            if (c == u'"') {
                closed = true;
                break;
            }
            // A backslash at the very end is kept as is; the loop then ends without a closing
            // quote, and the line is rejected.
            if (c == u'\\' && i < line.size()) {
                const QChar escaped = line[i++];
                word += escaped == u'n' ? QChar(u'\n') : escaped;
            } else {
                word += c;
            }
        }
        if (!closed)
            return std::nullopt;
        words.append(word);
    }
    return words;
}

void writeNode(const FilterNode &node, int depth, QString &out)
{
    // Two spaces per level, as in `group and`, then `  condition "PRICE" between "10" "20"`, then
    // `end`.
    const QString indent(depth * 2, u' ');
    if (!node.isGroup) {
        const FilterRule &rule = node.rule;
        out += indent + u"condition " + fileString(rule.field()) + u' '
               + builderOperator(rule.op()).name;
        for (const QString &value : rule.values())
            out += u' ' + fileString(value);
        out += u'\n';
        return;
    }
    out += indent + u"group " + fileJoin(node.join) + u'\n';
    for (const FilterNode &child : node.children)
        writeNode(child, depth + 1, out);
    out += indent + u"end\n";
}

bool nodeIsEmpty(const FilterNode &node)
{
    if (!node.isGroup)
        return false;
    // A group counts as empty when no condition sits anywhere under it; a group with no children
    // at all is empty too.
    return std::all_of(node.children.begin(), node.children.end(), nodeIsEmpty);
}

bool nodeAccepts(const FilterNode &node, const FilterTree::CellReader &cell, QDate today)
{
    if (!node.isGroup) {
        const FilterTree::Cell value = cell(node.rule.field(), node.rule.needsShownText());
        return node.rule.accepts(value.raw, value.shown, today);
    }
    bool all = true;
    bool any = false;
    bool tested = false;
    for (const FilterNode &child : node.children) {
        // Empty groups are left out of the join, so they neither fail an And nor satisfy an Or.
        if (nodeIsEmpty(child))
            continue;
        tested = true;
        const bool holds = nodeAccepts(child, cell, today);
        all = all && holds;
        any = any || holds;
        // Enough is known once the join's answer cannot change.
        if ((node.join == FilterJoin::And || node.join == FilterJoin::NotAnd) && !all)
            break;
        if ((node.join == FilterJoin::Or || node.join == FilterJoin::NotOr) && any)
            break;
    }
    // A group with nothing to test accepts every row whatever its join, NotAnd and NotOr included.
    if (!tested)
        return true;
    switch (node.join) {
    case FilterJoin::And:
        return all;
    case FilterJoin::Or:
        return any;
    case FilterJoin::NotAnd:
        return !all;
    case FilterJoin::NotOr:
        // With one child that holds, NotOr stops at that child and returns false.
        return !any;
    }
    return true;
}

QString nodeDescription(const FilterNode &node, const FilterTree::CaptionOf &captionOf, bool nested)
{
    if (!node.isGroup)
        return node.rule.description(captionOf(node.rule.field()));
    QStringList parts;
    for (const FilterNode &child : node.children) {
        if (!nodeIsEmpty(child))
            parts.append(nodeDescription(child, captionOf, true));
    }
    const bool negated = node.join == FilterJoin::NotAnd || node.join == FilterJoin::NotOr;
    const QString word = node.join == FilterJoin::Or || node.join == FilterJoin::NotOr
                             ? GridTexts::boxOr()
                             : GridTexts::boxAnd();
    // Parts use the Or word for Or and NotOr, and the And word otherwise.
    QString text = parts.join(u' ' + word + u' ');
    // A negated group is always bracketed after its join text, such as the NotAnd text followed by
    // "(a and b)".
    if (negated)
        return joinText(node.join) + u" (" + text + u')';
    // Only nested groups with more than one part are bracketed, so the root and single-part groups
    // read without parentheses.
    return nested && parts.size() > 1 ? u'(' + text + u')' : text;
}

void collectFields(const FilterNode &node, QStringList &fields, QSet<QString> &seen)
{
    if (!node.isGroup) {
        // Fields are compared without case, and each keeps its first spelling and place in the
        // list.
        const QString key = node.rule.field().toUpper();
        if (!seen.contains(key)) {
            seen.insert(key);
            fields.append(node.rule.field());
        }
        return;
    }
    for (const FilterNode &child : node.children)
        collectFields(child, fields, seen);
}

} // namespace

const QList<BuilderOperatorInfo> &builderOperators()
{
    // Built once on first call; the returned reference stays valid for the program's life.
    static const QList<BuilderOperatorInfo> all = makeOperators();
    return all;
}

const BuilderOperatorInfo &builderOperator(const BuilderOperator &op)
{
    for (const BuilderOperatorInfo &info : builderOperators()) {
        if (info.op == op)
            return info;
    }
    // An operator missing from the table falls back to the first entry.
    return builderOperators().front();
}

QString joinText(FilterJoin join)
{
    switch (join) {
    case FilterJoin::And:
        return GridTexts::boxAnd();
    case FilterJoin::Or:
        return GridTexts::boxOr();
    case FilterJoin::NotAnd:
        return GridTexts::boxNotAnd();
    case FilterJoin::NotOr:
        return GridTexts::boxNotOr();
    }
    return {};
}

FilterRule::FilterRule(const QString &field, const BuilderOperator &op, const QStringList &values)
    : m_field(field)
    , m_op(op)
    , m_values(values)
{
    // Each rule is turned into FilterConditions once, here. A plain operator gets one condition
    // built from the first two values, with missing ones as empty strings. A list operator gets
    // one Equal condition per value. A date period gets none, because accepts tests it directly.
    if (const auto *custom = std::get_if<FilterOperator>(&op)) {
        m_conditions.append(FilterCondition(*custom, values.value(0), values.value(1)));
    } else if (std::holds_alternative<ListOperator>(op)) {
        for (const QString &value : values)
            m_conditions.append(FilterCondition(FilterOperator::Equal, value));
    }
}

bool FilterRule::needsShownText() const
{
    // Texts compare by their shown text; numbers and dates do not need it,
    // but which a cell holds is known only once it is read.
    return !std::holds_alternative<DatePeriod>(m_op);
}

bool FilterRule::accepts(const QVariant &raw, const QString &shown, QDate today) const
{
    if (const auto *period = std::get_if<DatePeriod>(&m_op)) {
        // Blank cells and cells that are not dates never match a period.
        if (!locale::values::isDate(raw) || locale::values::isBlank(raw))
            return false;
        const QDate day = locale::values::toDateTime(raw).date();
        const auto [first, last] = daysOf(*period, today);
        // Both ends are inclusive, so LastWeek covers all seven days from Monday to Sunday.
        return day >= first && day <= last;
    }
    if (const auto *list = std::get_if<ListOperator>(&m_op)) {
        const bool inList =
            std::any_of(m_conditions.cbegin(), m_conditions.cend(),
                        [&](const FilterCondition &equal) { return equal.accepts(raw, shown); });
        // With no values, In matches no row and NotIn matches every row.
        return *list == ListOperator::In ? inList : !inList;
    }
    // A rule with a plain operator always has its one condition from the constructor.
    return m_conditions.front().accepts(raw, shown);
}

QString FilterRule::description(const QString &caption) const
{
    const BuilderOperatorInfo &info = builderOperator(m_op);
    // Between gives "[caption] text '10' and '20'", and a list gives "[caption] text ('A', 'B')".
    QString text = u'[' + caption + u"] " + info.text;
    if (info.values == -1) {
        QStringList values;
        for (const QString &value : m_values)
            values.append(quoted(value));
        return text + u" (" + values.join(u", ") + u')';
    }
    if (info.values >= 1)
        text += u' ' + quoted(m_values.value(0));
    if (info.values == 2)
        text += u' ' + GridTexts::andWord() + u' ' + quoted(m_values.value(1));
    return text;
}

FilterNode FilterNode::group(FilterJoin join, std::vector<FilterNode> children)
{
    FilterNode node;
    node.isGroup = true;
    node.join = join;
    node.children = std::move(children);
    return node;
}

FilterNode FilterNode::condition(const FilterRule &rule)
{
    FilterNode node;
    node.rule = rule;
    return node;
}

FilterTree::FilterTree(FilterNode root)
    : m_root(root.isGroup ? std::move(root) : FilterNode::group(FilterJoin::And, {root}))
{}

bool FilterTree::isEmpty() const
{
    return nodeIsEmpty(m_root);
}

QStringList FilterTree::fields() const
{
    QStringList fields;
    QSet<QString> seen;
    collectFields(m_root, fields, seen);
    return fields;
}

bool FilterTree::accepts(const CellReader &cell, QDate today) const
{
    return nodeAccepts(m_root, cell, today);
}

QString FilterTree::description(const CaptionOf &captionOf) const
{
    // An empty tree describes as an empty string, even when it holds empty groups.
    return isEmpty() ? QString() : nodeDescription(m_root, captionOf, false);
}

QString FilterTree::toText() const
{
    QString text = kHeader + u'\n';
    writeNode(m_root, 0, text);
    return text;
}

std::optional<FilterTree> FilterTree::fromText(const QString &text)
{
    // Lines are trimmed. Blank lines and lines starting with '#' are skipped before the words are
    // split.
    const QStringList lines = text.split(u'\n');
    qsizetype at = 0;
    auto nextWords = [&]() -> std::optional<QStringList> {
        while (at < lines.size()) {
            const QString line = lines[at++].trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            return wordsOf(line);
        }
        return std::nullopt;
    };
    const std::optional<QStringList> header = nextWords();
    // The header is compared after splitting it into words and joining them with single spaces, so
    // "b2b-filter   1" also passes.
    if (!header || header->join(u' ') != kHeader)
        return std::nullopt;

    // Groups being read, innermost last; the root is the first group.
    std::vector<FilterNode> open;
    std::optional<FilterNode> root;
    while (const std::optional<QStringList> words = nextWords()) {
        // Once the outermost group has ended, any further line makes the whole text fail.
        if (root || words->isEmpty())
            return std::nullopt; // nothing may follow the root's end
        const QString &keyword = words->front();
        if (keyword == u"group" && words->size() == 2) {
            const std::optional<FilterJoin> join = joinOfFile(words->at(1));
            if (!join)
                return std::nullopt;
            open.push_back(FilterNode::group(*join));
        } else if (keyword == u"condition" && words->size() >= 3 && !open.empty()) {
            const auto info = std::find_if(
                builderOperators().cbegin(), builderOperators().cend(),
                [&words](const BuilderOperatorInfo &op) { return op.name == words->at(2); });
            const QStringList values = words->mid(3);
            if (info == builderOperators().cend()
                || (info->values >= 0 && values.size() != info->values))
                return std::nullopt;
            open.back().children.push_back(
                FilterNode::condition(FilterRule(words->at(1), info->op, values)));
        } else if (keyword == u"end" && words->size() == 1 && !open.empty()) {
            FilterNode done = std::move(open.back());
            open.pop_back();
            // Closing the outermost group makes it the root; a closed inner group joins the group
            // that encloses it.
            if (open.empty())
                root = std::move(done);
            else
                open.back().children.push_back(std::move(done));
        } else {
            return std::nullopt;
        }
    }
    // Text that ends with a group still open, or with no group at all, fails.
    if (!root)
        return std::nullopt;
    return FilterTree(std::move(*root));
}

} // namespace b2b::widgets
