// libFuzzer entry: the bytes of a connection go through the packet
// assembler, and every message through the parser of its type; or, for an
// input whose first byte is 0x01, the rest goes to the TLS transport as the
// client's handshake (PRELOGIN framing, then GnuTLS). Any input may be
// refused with ProtocolError; nothing may crash or read out of bounds.

#include "bytes.h"
#include "login.h"
#include "packets.h"
#include "requests.h"
#include "statementtext.h"
#include "tlstransport.h"
#include "tools/testpki/testpki.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

using namespace b2b;
using namespace b2b::tdsserver;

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

// A server certificate made once per run: no key is kept with the fuzzer.
const tdstls::ServerCredentials &credentials()
{
    static QTemporaryDir dir;
    static const testpki::TestCertificates files =
        testpki::writeTestCertificates(dir.path(), false);
    static const tdstls::ServerCredentials loaded(files.certificate(QStringLiteral("server")),
                                                  files.key(QStringLiteral("server")));
    return loaded;
}

void handshake(QByteArrayView bytes)
{
    TlsTransport transport(&credentials());
    transport.startHandshake(false);
    try {
        // In two parts, so that packets split across reads are exercised too.
        const qsizetype half = bytes.size() / 2;
        transport.receive(bytes.first(half));
        transport.receive(bytes.sliced(half));
    } catch (const ProtocolError &) {
        // broken handshake: the session closes the connection
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 0 && data[0] == 0x01) {
        handshake(QByteArrayView(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)));
        return 0;
    }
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
