// libFuzzer entry: the bytes of a connection go through the packet
// assembler, and every message through the parser of its type. Any input
// may be refused with ProtocolError; nothing may crash or read out of bounds.

#include "bytes.h"
#include "login.h"
#include "packets.h"
#include "requests.h"
#include "statementtext.h"

#include <cstddef>
#include <cstdint>

using namespace b2b::erpsim;

namespace {

void parse(const Message &message)
{
    switch (message.type) {
    case PacketType::Prelogin:
        parsePrelogin(message.payload);
        break;
    case PacketType::Login7:
        parseLogin7(message.payload);
        break;
    case PacketType::SqlBatch:
        splitBatch(parseSqlBatch(message.payload));
        break;
    case PacketType::Rpc:
        for (const RpcCall &call : parseRpc(message.payload)) {
            for (const RpcParameter &parameter : call.parameters)
                parseParameterDeclarations(parameter.value.toString());
        }
        break;
    case PacketType::TransactionManager:
        parseTransactionRequest(message.payload);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MessageAssembler assembler;
    assembler.feed(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        while (std::optional<Message> message = assembler.next()) {
            try {
                parse(*message);
            } catch (const ProtocolError &) {
                // refused contents: the session answers with an error
            }
        }
    } catch (const ProtocolError &) {
        // broken framing: the session closes the connection
    }
    return 0;
}
