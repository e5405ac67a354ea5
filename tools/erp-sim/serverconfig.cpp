/*
 * Parses a fault option "N:MSGNO:TEXT" into a request number and the error to answer that request
 * with.
 */
#include "serverconfig.h"

namespace b2b::erpsim {

std::optional<std::pair<int, ServerMessage>> FaultPlan::parseFailure(const QString &option)
{
    const QStringList parts = option.split(u':');
    if (parts.size() < 3)
        return std::nullopt;
    bool requestOk = false;
    bool numberOk = false;
    const int request = parts[0].toInt(&requestOk);
    const int number = parts[1].toInt(&numberOk);
    // Request numbers start at 1; the message number may be any integer.
    if (!requestOk || !numberOk || request < 1)
        return std::nullopt;
    ServerMessage message;
    message.number = number;
    // Text after the second ':' is rejoined: "3:50000:a:b" gives request 3, number 50000, text
    // "a:b".
    message.text = parts.mid(2).join(u':');
    return std::pair{request, message};
}

} // namespace b2b::erpsim
