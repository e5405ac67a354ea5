#pragma once

#include "widgets/columnfilter.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace b2b::widgets {

// Operators only the filter builder offers: a list of values, and periods
// of dates counted from today.
enum class ListOperator { In, NotIn };
enum class DatePeriod {
    Yesterday,
    Today,
    Tomorrow,
    LastWeek,
    LastMonth,
    LastYear,
    ThisWeek,
    ThisMonth,
    ThisYear,
    NextWeek,
    NextMonth,
    NextYear,
};
using BuilderOperator = std::variant<FilterOperator, ListOperator, DatePeriod>;

struct BuilderOperatorInfo {
    BuilderOperator op;
    QString name; // in a filter file
    QString text; // as the dealer reads it
    // How many values the operator takes; -1 for a list of any length.
    int values = 1;
};

// Every operator of the builder, in the order it offers them.
const QList<BuilderOperatorInfo> &builderOperators();
const BuilderOperatorInfo &builderOperator(const BuilderOperator &op);

// One condition of the builder on a field of the row.
class FilterRule {
public:
    FilterRule() = default;
    FilterRule(const QString &field, const BuilderOperator &op, const QStringList &values = {});

    const QString &field() const { return m_field; }
    const BuilderOperator &op() const { return m_op; }
    const QStringList &values() const { return m_values; }

    // `today` places the periods of dates ("dün", "bu hafta"); weeks begin on Monday.
    bool accepts(const QVariant &raw, const QString &shown, QDate today) const;
    bool needsShownText() const;
    // "[Marka] içinde olan ('BOSCH', 'MANN')"
    QString description(const QString &caption) const;

private:
    QString m_field;
    BuilderOperator m_op = FilterOperator::Equal;
    QStringList m_values;
    // The custom filter's conditions that do the comparing: one, or one
    // per value of a list.
    QList<FilterCondition> m_conditions;
};

enum class FilterJoin { And, Or, NotAnd, NotOr };
QString joinText(FilterJoin join);

// A node of the builder's tree: a condition, or a group of nodes joined
// by VE / VEYA, or their negations VE DEĞİL / VEYA DEĞİL (the group holds
// when not all, or none, of its nodes hold). An empty group holds.
struct FilterNode {
    bool isGroup = false;
    FilterJoin join = FilterJoin::And;
    std::vector<FilterNode> children;
    FilterRule rule;

    static FilterNode group(FilterJoin join, std::vector<FilterNode> children = {});
    static FilterNode condition(const FilterRule &rule);
};

// The filter the builder makes: a root group of conditions and groups,
// tested against a row through the values of its fields.
class FilterTree {
public:
    struct Cell {
        QVariant raw;
        QString shown;
    };
    // A field's value in the row being tested; `withShown` says whether
    // the shown text is needed.
    using CellReader = std::function<Cell(const QString &field, bool withShown)>;
    using CaptionOf = std::function<QString(const QString &field)>;

    FilterTree() = default;
    explicit FilterTree(FilterNode root);

    const FilterNode &root() const { return m_root; }
    // True when no condition is anywhere in the tree.
    bool isEmpty() const;
    // The fields the conditions read, each once.
    QStringList fields() const;
    bool accepts(const CellReader &cell, QDate today) const;
    // The filter in words for the filter box; empty when the tree is.
    QString description(const CaptionOf &captionOf) const;

    // The filter as a .flt file holds it (see docs/filter-files.md), and
    // back; nothing for a text that is not such a file.
    QString toText() const;
    static std::optional<FilterTree> fromText(const QString &text);

private:
    FilterNode m_root = FilterNode::group(FilterJoin::And);
};

} // namespace b2b::widgets
