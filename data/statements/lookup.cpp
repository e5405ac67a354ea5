/*
 * Finds the catalogue entry that a statement text or a procedure name stands for. Entries that are
 * not procedures are compiled into patterns once, on first use, and tried in catalogue order.
 * Procedures are found by name alone.
 */
#include "lookup.h"

#include <vector>

namespace b2b::statements {

namespace {

struct Compiled {
    const Statement *statement;
    Pattern pattern;
};

// Read once; matched from any thread afterwards.
const std::vector<Compiled> &compiledStatements()
{
    static const std::vector<Compiled> compiled = [] {
        std::vector<Compiled> all;
        for (const Statement &entry : catalogue()) {
            // Procedures get no pattern, since findProcedure finds them by name.
            if (!entry.procedure)
                all.push_back({&entry, Pattern(entry.text)});
        }
        return all;
    }();
    return compiled;
}

} // namespace

std::optional<Found> findStatement(QStringView text, Form form)
{
    // Read once, not once per entry of the catalogue.
    const QList<sql::SqlToken> tokens = Pattern::tokensToMatch(text);
    // The first entry in catalogue order whose pattern matches wins.
    for (const Compiled &candidate : compiledStatements()) {
        if (std::optional<Match> match = candidate.pattern.match(tokens, form))
            return Found{candidate.statement, std::move(*match)};
    }
    return std::nullopt;
}

const Statement *findProcedure(QStringView name)
{
    for (const Statement &entry : catalogue()) {
        if (entry.procedure && entry.text.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace b2b::statements
