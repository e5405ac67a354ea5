// libFuzzer entry: the bytes are an RPC request's payload (or, with a first
// byte of 0x01, a batch's text) as a client would send it to the gateway.
// The gateway's readers take it apart and its rules decide on each call, as
// a dealer's session would; any input may be refused, nothing may crash or
// read out of bounds.

#include "gateway/requestreader.h"
#include "tdsserver/bytes.h"

#include <cstddef>
#include <cstdint>

using namespace b2b;

namespace {

gateway::Rules &rules()
{
    static gateway::Dealer dealer{
        1, QStringLiteral("120.01"), QStringLiteral("120.01"), QStringLiteral("ÖZGÜR OTO"), 5, 7};
    static gateway::Rules checked(dealer, [](statements::Id, const QVariant &id) {
        return std::optional<qint64>(id.toLongLong() % 3);
    });
    return checked;
}

void admit(const gateway::ClientCall &call)
{
    try {
        rules().admit(call);
    } catch (const gateway::Refused &) {
    }
}

void readRpc(QByteArrayView payload)
{
    for (const tdsserver::RpcCall &call : tdsserver::parseRpc(payload)) {
        if (!gateway::isExecuteSql(call)) {
            admit(gateway::readProcedureRpc(call));
            continue;
        }
        const gateway::ExecuteSql request = gateway::readExecuteSql(call);
        if (gateway::isCallBatch(request)) {
            for (const gateway::ClientCall &read : gateway::readCallBatch(request))
                admit(read);
        } else if (gateway::isProcedureStatement(request)) {
            admit(gateway::readProcedureStatement(request));
        } else {
            admit({false, request.statement, request.values});
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        if (!input.isEmpty() && input.front() == 0x01)
            admit({false, QString::fromUtf8(input.sliced(1)), {}});
        else
            readRpc(input);
    } catch (const tdsserver::ProtocolError &) {
    } catch (const gateway::Refused &) {
    }
    return 0;
}
