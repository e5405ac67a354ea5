// The simulator's protocol pieces without a socket: packet framing, the
// LOGIN7 and RPC parsers, the value encodings, the statement text rewriting
// and the session's answers to good and broken requests.

#include "data/demo/demoprocedures.h"
#include "data/demo/demoschema.h"
#include "data/sql/databaseerror.h"
#include "data/sql/decimal.h"
#include "data/sqlite/sqlitebackend.h"
#include "tdsserver/bytes.h"
#include "tdsserver/login.h"
#include "tdsserver/packets.h"
#include "tdsserver/requests.h"
#include "tdsserver/statementtext.h"
#include "tdsserver/tlstransport.h"
#include "tdsserver/wiretypes.h"
#include "tools/erp-sim/session.h"
#include "tools/testpki/testpki.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

using namespace b2b;
using namespace b2b::erpsim;

namespace {

QByteArray packet(quint8 type, quint8 status, QByteArrayView payload)
{
    QByteArray header(8, '\0');
    header[0] = char(type);
    // Builds one TDS packet: an 8-byte header followed by the payload. Bytes 4 to 7 of the header
    // stay zero, and the assembler accepts that.
    header[1] = char(status);
    // The big-endian length counts the header too. For payload "abc" it is 3 + 8 = 11, stored as
    // the bytes 0x00 0x0B.
    qToBigEndian<quint16>(quint16(payload.size() + 8), header.data() + 2);
    return header + payload.toByteArray();
}

// Builds the ALL_HEADERS block that SQL batch, RPC and transaction manager payloads begin with.
// Its little-endian total length counts its own four bytes, so 4 means the block holds no headers.
QByteArray allHeaders()
{
    // Only the total length: no transaction descriptor header is needed here.
    return QByteArray("\x04\x00\x00\x00", 4);
}

// A LOGIN7 record as a client lays it out.
QByteArray login7(const QString &user, const QString &password, const QString &database)
{
    // The nine texts, in the order of the LOGIN7 offset/length table: host name, user, password,
    // application name, server name, then three empty slots, then the database.
    const QStringList texts{u"WS01"_s, user,      password,  u"B2B"_s, u"127.0.0.1"_s,
                            QString(), QString(), QString(), database};
    // The fixed part is 36 bytes of length, version, packet size and 24 zero bytes, plus 9
    // offset/length pairs, a 6-byte client id, 3 more pairs and a 4-byte long length. That gives
    // 36 + 36 + 6 + 12 + 4 = 94, so the first text starts at offset 94.
    constexpr int fixedSize = 36 + 9 * 4 + 6 + 3 * 4 + 4;
    ByteWriter head;
    ByteWriter data;
    head.u32(0); // total length, patched below
    // The version loginRecordIsRead expects back as login.tdsVersion.
    head.u32(0x74000004);
    // The packet size the session later reports through packetSize().
    head.u32(4096);
    head.bytes(QByteArray(24, '\0'));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Only the password goes through scramblePassword; every other text is sent as plain
        // UTF-16.
        const QByteArray bytes = i == 2 ? scramblePassword(texts[i]) : toUtf16Bytes(texts[i]);
        if (i == 5 || i == 6) { // extension and client interface name: offset and length only
            head.u16(0);
            head.u16(0);
            continue;
        }
        // Offsets count from the start of the record. "WS01" lands at 94 and takes 8 bytes, so the
        // user name starts at 102.
        head.u16(quint16(fixedSize + data.size()));
        // The length is in UTF-16 characters, not bytes. Index 7 is empty, so it gets length 0 but
        // still a real offset.
        head.u16(quint16(texts[i].size()));
        data.bytes(bytes);
    }
    head.bytes(QByteArray(6 + 3 * 4 + 4, '\0')); // client id, SSPI, attach file, change password
    QByteArray record = head.take() + data.take();
    // The total length is written over the placeholder only once head and data are joined, because
    // only then is the size known.
    qToLittleEndian<quint32>(quint32(record.size()), record.data());
    return record;
}

// Builds one RPC parameter: its name, a status byte that is 1 for an OUTPUT parameter, then the
// caller's type info and value bytes as they are.
QByteArray rpcParameter(const QString &name, QByteArrayView typeAndValue, bool output = false)
{
    ByteWriter out;
    out.bVarChar(name);
    out.u8(output ? 1 : 0);
    out.bytes(typeAndValue);
    return out.take();
}

// Builds an nvarchar(4000) value: type code, maximum byte length, collation, actual byte length,
// then the UTF-16 text.
QByteArray nvarcharValue(const QString &text)
{
    ByteWriter out;
    out.u8(typecode::nVarChar);
    out.u16(4000);
    out.bytes(serverCollation());
    // QString::size() counts UTF-16 code units, so twice that is the byte length. "SELECT @A"
    // gives 18.
    out.u16(quint16(text.size() * 2));
    out.utf16(text);
    return out.take();
}

// Builds an intN value with a maximum length of 4 and an actual length of 4, followed by the
// little-endian int.
QByteArray intValue(qint32 value)
{
    ByteWriter out;
    out.u8(typecode::intN);
    out.u8(4);
    out.u8(4);
    out.i32(value);
    return out.take();
}

// Builds a whole RPC payload calling sp_executesql by id. @stmt and @params come first, so the
// caller's values become parameters 2 and up.
QByteArray executeSql(const QString &statement, const QString &declarations, QByteArrayView values)
{
    ByteWriter out;
    out.bytes(allHeaders());
    // 0xFFFF in place of a name length means a procedure id follows instead of a procedure name.
    out.u16(0xFFFF);
    out.u16(procid::executeSql);
    // The option flags stay zero.
    out.u16(0);
    out.bytes(rpcParameter(u"@stmt"_s, nvarcharValue(statement)));
    out.bytes(rpcParameter(u"@params"_s, nvarcharValue(declarations)));
    out.bytes(values);
    return out.take();
}

// A server over an empty demo schema in `dir`, for the user "bayi".
ServerConfig demoServer(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(u"erp.sqlite"_s);
    sqlite::SqliteBackend::createEmpty(path);
    {
        // The inner block destroys the backend after the schema is created, so the database file
        // is released before the server opens it.
        sqlite::SqliteBackend db(path, demo::demoCatalog());
        db.open();
        demo::createDemoSchema(db);
    }
    ServerConfig config;
    // The session opens this file; the login must use "bayi" and this password, which holds a
    // non-ASCII letter.
    config.databasePath = path;
    config.user = u"bayi"_s;
    config.password = u"doğru"_s;
    return config;
}

// The first token of an answer and whether the DONE at its end says error.
struct Answer {
    // Stays 0 when the answer is empty.
    quint8 firstToken = 0;
    // Only filled when the first token is an ERROR (0xAA); otherwise it stays 0.
    qint32 errorNumber = 0;
    // The status field of whatever 13-byte token ends the answer. The tests read bit 0x02 as
    // error.
    quint16 lastDoneStatus = 0;
};

// Reads an answer only at fixed places: the first token and its error number, and the last 13
// bytes taken as a DONE, DONEPROC or DONEINPROC token.
Answer readAnswer(const QByteArray &tokens)
{
    Answer answer;
    if (tokens.isEmpty())
        return answer;
    answer.firstToken = quint8(tokens[0]);
    // The error number follows the token byte and the token's 2-byte length, so it starts at
    // offset 3.
    if (answer.firstToken == 0xAA)
        answer.errorNumber = qFromLittleEndian<qint32>(tokens.constData() + 3);
    // A DONE-type token is 13 bytes: token, 2-byte status, 2-byte current command and 8-byte row
    // count. Its status therefore starts 12 bytes before the end.
    if (tokens.size() >= 13)
        answer.lastDoneStatus = qFromLittleEndian<quint16>(tokens.constData() + tokens.size() - 12);
    return answer;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry EncryptionOffer as a data column.
Q_DECLARE_METATYPE(b2b::erpsim::EncryptionOffer)

class tst_ErpSimProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passwordScrambling()
    {
        // The documented example: "password" as a client sends it.
        const QByteArray scrambled = QByteArray::fromHex("a2a5b3a592a592a5d2a553a582a5e3a5");
        QCOMPARE(scramblePassword(u"password"_s), scrambled);
        QCOMPARE(unscramblePassword(scrambled), u"password"_s);
        // A round trip with a non-ASCII letter shows the scrambling works on the UTF-16 code
        // units, not only on ASCII.
        QCOMPARE(unscramblePassword(scramblePassword(u"Gizli.Şifre1"_s)), u"Gizli.Şifre1"_s);
    }

    void loginRecordIsRead()
    {
        // The record comes from the same login7() helper the session tests use, so this also
        // checks that helper against the parser.
        const Login7 login = parseLogin7(login7(u"bayi"_s, u"Gizli.Şifre1"_s, u"ERP"_s));
        QCOMPARE(login.tdsVersion, 0x74000004u);
        QCOMPARE(login.packetSize, 4096u);
        QCOMPARE(login.hostName, u"WS01"_s);
        QCOMPARE(login.userName, u"bayi"_s);
        QCOMPARE(login.password, u"Gizli.Şifre1"_s);
        QCOMPARE(login.appName, u"B2B"_s);
        QCOMPARE(login.database, u"ERP"_s);
    }

    void lyingLoginRecordIsRefused_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("patch");
        // The user name's offset far past the end; a length larger than the message.
        QTest::newRow("text outside the record") << 40 << QByteArray("\xF0\x7F", 2);
        // A record length of 65535 is larger than the bytes actually given. A length of 16 is
        // below the 94-byte fixed part.
        QTest::newRow("record longer than the message") << 0 << QByteArray("\xFF\xFF\x00\x00", 4);
        QTest::newRow("record shorter than its fixed part")
            << 0 << QByteArray("\x10\x00\x00\x00", 4);
    }

    void lyingLoginRecordIsRefused()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, patch);
        QByteArray record = login7(u"bayi"_s, u"x"_s, u"ERP"_s);
        // Overwrites bytes in place, so the record keeps its size and only the lying field
        // changes.
        record.replace(offset, patch.size(), patch);
        QVERIFY_THROWS_EXCEPTION(ProtocolError, parseLogin7(record));
    }

    void messagesSpanPackets()
    {
        MessageAssembler assembler;
        // Only a packet with status bit 0x01 ends a message. So "abc" and "def" join into one
        // SqlBatch (type 0x01), and "x" is a Prelogin (0x12) message on its own.
        const QByteArray stream =
            packet(0x01, 0x00, "abc") + packet(0x01, 0x01, "def") + packet(0x12, 0x01, "x");
        // Fed a byte at a time, as a slow connection delivers it.
        QList<Message> messages;
        for (char byte : stream) {
            assembler.feed(QByteArrayView(&byte, 1));
            // Drains every message that is complete after each byte, because one byte may finish a
            // message.
            while (std::optional<Message> message = assembler.next())
                messages.append(*message);
        }
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].type, PacketType::SqlBatch);
        QCOMPARE(messages[0].payload, QByteArray("abcdef"));
        QCOMPARE(messages[1].type, PacketType::Prelogin);
    }

    void brokenFramingIsRefused_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QByteArray shortLength = packet(0x01, 0x01, "abc");
        // Overwrites the low byte of the length 11 with 4, which is below the 8-byte header.
        shortLength[3] = 4;
        QTest::newRow("length below the header") << shortLength;
        QTest::newRow("unknown packet type") << packet(0x55, 0x01, "abc");
        QTest::newRow("type changes within a message")
            << packet(0x01, 0x00, "abc") + packet(0x03, 0x01, "def");
    }

    void brokenFramingIsRefused()
    {
        QFETCH(QByteArray, stream);
        MessageAssembler assembler;
        assembler.feed(stream);
        // Pulls messages until the assembler throws; a stream that never throws fails the check.
        QVERIFY_THROWS_EXCEPTION(ProtocolError, while (assembler.next()){});
    }

    void rpcByIdWithTypedParameters()
    {
        ByteWriter decimal;
        // The decimal type info: length 17, precision 38 and scale 12, then the value's own length
        // 17, which is one sign byte and a 16-byte magnitude.
        decimal.u8(typecode::decimalN);
        decimal.u8(17);
        decimal.u8(38);
        decimal.u8(12);
        decimal.u8(17);
        decimal.u8(0);                                                          // negative
        // The little-endian magnitude 0x075BCD15 is 123456789. With scale 12 and sign 0 it reads
        // as -0.000123456789.
        decimal.bytes(QByteArray::fromHex("15cd5b07000000000000000000000000")); // 123456789
        const QByteArray payload = executeSql(u"SELECT @A, @B"_s, u"@A int, @B decimal(38,12)"_s,
                                              QByteArray(rpcParameter(u"@A"_s, intValue(-7))
                                                         + rpcParameter(u"@B"_s, decimal.data())));
        const QList<RpcCall> calls = parseRpc(payload);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].procedureId, procid::executeSql);
        // @stmt, @params, @A and @B: the statement and declarations count as parameters too.
        QCOMPARE(calls[0].parameters.size(), 4);
        QCOMPARE(calls[0].parameters[0].value.toString(), u"SELECT @A, @B"_s);
        QCOMPARE(calls[0].parameters[2].value, QVariant(-7));
        // The type name is rebuilt from the precision and scale on the wire.
        QCOMPARE(calls[0].parameters[3].type.sqlName(), u"decimal(38,12)"_s);
        QCOMPARE(calls[0].parameters[3].value.value<sql::Decimal>().toString(),
                 u"-0.000123456789"_s);
    }

    void brokenRpcIsRefused_data()
    {
        QTest::addColumn<QByteArray>("payload");
        const QByteArray good =
            executeSql(u"SELECT @A"_s, u"@A int"_s, rpcParameter(u"@A"_s, intValue(1)));
        // Dropping the last two bytes cuts into the int value of @A.
        QTest::newRow("cut short") << good.left(good.size() - 2);
        // 0x99 is not among the type codes this parser knows, so the parameter cannot be read.
        QTest::newRow("unknown type") << executeSql(
            u"SELECT 1"_s, QString(), rpcParameter(u"@A"_s, QByteArray("\x99\x01", 2)));
        // The ALL_HEADERS length claims 255 bytes where only 4 exist.
        QTest::newRow("headers longer than the message") << QByteArray("\xFF\x00\x00\x00", 4);
        QTest::newRow("text length past the end") << executeSql(
            u"SELECT 1"_s, QString(),
            rpcParameter(u"@A"_s, QByteArray("\xE7\x10\x00\x1F\x04\xD0\x00\x00\xF0\x00", 10)));
    }

    void brokenRpcIsRefused()
    {
        QFETCH(QByteArray, payload);
        QVERIFY_THROWS_EXCEPTION(ProtocolError, parseRpc(payload));
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << int(typecode::intN) << 4 << 0 << 0 << QVariant(-123456);
        // 2^40 does not fit in 32 bits, so it needs the 8-byte width.
        QTest::newRow("bigint") << int(typecode::intN) << 8 << 0 << 0
                                << QVariant(qlonglong(1) << 40);
        QTest::newRow("smallint") << int(typecode::intN) << 2 << 0 << 0 << QVariant(-300);
        QTest::newRow("bit") << int(typecode::bitN) << 1 << 0 << 0 << QVariant(true);
        // 0.1 is not exact in binary, yet an 8-byte float carries the same double, so equality
        // must hold.
        QTest::newRow("float") << int(typecode::floatN) << 8 << 0 << 0 << QVariant(0.1);
        QTest::newRow("decimal(38,12)") << int(typecode::decimalN) << 17 << 38 << 12
                                        << QVariant::fromValue(sql::Decimal::fromString(
                                               u"-12345678901234567890123456.123456789012"));
        // 999.99 is the largest value that fits in precision 5 with scale 2.
        QTest::newRow("decimal(5,2)") << int(typecode::decimalN) << 5 << 5 << 2
                                      << QVariant::fromValue(sql::Decimal::fromString(u"999.99"));
        // A datetime holds time in 1/300 s ticks. 10 ms is exactly 3 ticks, so it comes back
        // unchanged.
        QTest::newRow("datetime") << int(typecode::dateTimeN) << 8 << 0 << 0
                                  << QVariant(QDateTime(QDate(1753, 1, 1), QTime(0, 0, 0, 10)));
        QTest::newRow("nvarchar") << int(typecode::nVarChar) << 80 << 0 << 0
                                  << QVariant(u"Iğdır ŞİŞLİ"_s);
        QTest::newRow("varchar") << int(typecode::bigVarChar) << 40 << 0 << 0
                                 << QVariant(u"Iğdır ŞİŞLİ"_s);
        // An empty string is a valid, non-null value and must stay apart from NULL.
        QTest::newRow("varchar empty")
            << int(typecode::bigVarChar) << 40 << 0 << 0 << QVariant(QString(u""_s));
        // 20000 'ç' are 40000 bytes, far past any fixed nvarchar length, so the max form is
        // tested.
        QTest::newRow("nvarchar(max)") << int(typecode::nVarChar) << int(maxTypeLength) << 0 << 0
                                       << QVariant(u"ç"_s.repeated(20000));
        QTest::newRow("varbinary(max)") << int(typecode::bigVarBinary) << int(maxTypeLength) << 0
                                        << 0 << QVariant(QByteArray(100000, '\x7f'));
        // The NULL rows need a value encoding that still reads back as invalid for each kind of
        // type.
        QTest::newRow("null int") << int(typecode::intN) << 4 << 0 << 0 << QVariant();
        QTest::newRow("null nvarchar(max)")
            << int(typecode::nVarChar) << int(maxTypeLength) << 0 << 0 << QVariant();
        QTest::newRow("null decimal") << int(typecode::decimalN) << 9 << 18 << 6 << QVariant();
    }

    // What the server writes in a RETURNVALUE it can read back as a parameter.
    void valuesRoundTrip()
    {
        QFETCH(int, code);
        QFETCH(int, length);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(QVariant, value);
        // The same WireType drives writing; the reader must rebuild it from the bytes alone.
        const WireType type{quint8(code), quint32(length), quint8(precision), quint8(scale)};
        ByteWriter out;
        // Type info goes first and the value after it, the same order in which they are read back.
        writeTypeInfo(out, type, false);
        writeValue(out, type, value);
        ByteReader in(out.data());
        const WireType read = readTypeInfo(in);
        QCOMPARE(read.sqlName(), type.sqlName());
        const QVariant back = readValue(in, read);
        // The reader must take exactly the bytes that were written, no more and no less.
        QVERIFY(in.atEnd());
        QCOMPARE(back.isValid(), value.isValid());
        // Null values are compared only on validity, since NULL carries no value.
        if (value.isValid())
            QCOMPARE(back, value);
    }

    void valueThatDoesNotFitIsAServerError()
    {
        ByteWriter out;
        // 70000 lies beyond the range of a 2-byte integer.
        const WireType smallInt{typecode::intN, 2};
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, writeValue(out, smallInt, QVariant(70000)));
        // 1000.00 needs 4 digits before the point, but decimal(5,2) allows only 3.
        const WireType percent{typecode::decimalN, 5, 5, 2};
        const QVariant tooLarge = QVariant::fromValue(sql::Decimal::fromString(u"1000.00"));
        QVERIFY_THROWS_EXCEPTION(sql::DatabaseError, writeValue(out, percent, tooLarge));
        // Result columns are widened for what the embedded database really holds.
        const WireType widened =
            fittedType(WireType{typecode::nVarChar, 10}, {QVariant(u"on iki harf"_s)});
        // "on iki harf" is 11 characters, so the column grows from 10 to 22 bytes of UTF-16.
        QCOMPARE(widened.maxLength, 22u);
    }

    void markersOfStatements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("undeclared");
        // The known names are given in upper case, yet @code is matched and keeps its own case
        // when it becomes :code.
        QTest::newRow("plain") << u"SELECT * FROM CARI WHERE KOD=@code AND ID=@ID"_s
                               << u"SELECT * FROM CARI WHERE KOD=:code AND ID=:ID"_s
                               << QStringList();
        QTest::newRow("literal and comment stay")
            << u"SELECT '@ID' /* @ID */ , @ID -- @ID"_s << u"SELECT '@ID' /* @ID */ , :ID -- @ID"_s
            << QStringList();
        QTest::newRow("system function stays")
            << u"SELECT @@ROWCOUNT, @ID"_s << u"SELECT @@ROWCOUNT, :ID"_s << QStringList();
        QTest::newRow("named EXEC argument")
            << u"EXEC stoksearch @carigrupid=@ID, @SFIELD=@code"_s
            << u"EXEC stoksearch @carigrupid=:ID, @SFIELD=:code"_s << QStringList();
        QTest::newRow("status variable of EXEC")
            << u"EXEC @ID = [stoksearch] @carigrupid=@ID"_s
            << u"EXEC :ID = [stoksearch] @carigrupid=:ID"_s << QStringList();
        QTest::newRow("EXEC after another statement")
            << u"SET @code=''; EXEC stoksearch @SFIELD=@code OUTPUT"_s
            << u"SET :code=''; EXEC stoksearch @SFIELD=:code OUTPUT"_s << QStringList();
        QTest::newRow("undeclared variable")
            << u"SELECT @X, @ID"_s << u"SELECT @X, :ID"_s << QStringList{u"@X"_s};
        QTest::newRow("variable of a DECLARE")
            << u"DECLARE @R int, @S nvarchar(20); EXEC @R = stoksearch @SFIELD=@S OUTPUT"_s
            << u"DECLARE :R int, :S nvarchar(20); EXEC :R = stoksearch @SFIELD=:S OUTPUT"_s
            << QStringList();
        QTest::newRow("variable used before its DECLARE")
            << u"SELECT @R; DECLARE @R int; SELECT @R"_s
            << u"SELECT @R; DECLARE :R int; SELECT :R"_s << QStringList{u"@R"_s};
    }

    void markersOfStatements()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QFETCH(QStringList, undeclared);
        QStringList found;
        // ID and CODE are the only names known before the statement runs.
        QCOMPARE(toDataLayerMarkers(statement, {u"ID"_s, u"CODE"_s}, &found), expected);
        QCOMPARE(found, undeclared);
    }

    void batchesSplitIntoStatements()
    {
        const QList<BatchStatement> statements =
            splitBatch(u"SET TEXTSIZE 2147483647; SELECT ';' AS X;EXEC dbo.stoksearch;1 1, 'a'; "
                       "USE [ERP]; BEGIN TRAN; COMMIT TRANSACTION;; "
                       "DECLARE :R int, :P decimal(18, 6)"_s);
        // The empty statement between the two semicolons is dropped. The ';' inside the literal
        // does not split, so seven statements remain.
        QCOMPARE(statements.size(), 7);
        QCOMPARE(statements[0].kind, StatementKind::SessionSetting);
        QCOMPARE(statements[1].text, u"SELECT ';' AS X"_s);
        QCOMPARE(statements[2].kind, StatementKind::Exec);
        // The semicolon right after the procedure name stays in the EXEC text and does not split
        // it.
        QCOMPARE(statements[2].text, u"EXEC dbo.stoksearch;1 1, 'a'"_s);
        QCOMPARE(statements[3].kind, StatementKind::UseDatabase);
        QCOMPARE(statements[3].argument, u"ERP"_s);
        QCOMPARE(statements[4].kind, StatementKind::BeginTransaction);
        QCOMPARE(statements[5].kind, StatementKind::Commit);
        QCOMPARE(statements[6].kind, StatementKind::Declare);
        QCOMPARE(statements[6].declarations.size(), 2);
        QCOMPARE(statements[6].declarations[0].name, u"@R"_s);
        // The comma inside the parentheses belongs to the type and does not separate declarations.
        QCOMPARE(statements[6].declarations[1].type, u"decimal(18, 6)"_s);
        // The client never gives a variable its value in the DECLARE.
        QCOMPARE(splitBatch(u"DECLARE :R int = 1"_s).constFirst().kind, StatementKind::Query);

        const QList<ParameterDeclaration> declared =
            parseParameterDeclarations(u"@A int, @B decimal(18, 6), @C nvarchar(20) OUTPUT"_s);
        QCOMPARE(declared.size(), 3);
        QCOMPARE(declared[1].type, u"decimal(18, 6)"_s);
        QVERIFY(declared[2].output);
        QCOMPARE(declared[2].type, u"nvarchar(20)"_s);
    }

    // A statement the embedded database cannot run costs that request only;
    // variables declared OUTPUT come back as RETURNVALUE tokens.
    void executeSqlFailsAloneAndReturnsOutputs()
    {
        QTemporaryDir dir;
        // A new temporary database for each test, so no state passes between tests.
        ServerContext context(demoServer(dir));
        Session session(context, 1);
        QVERIFY(
            !session.handle({PacketType::Login7, login7(u"bayi"_s, u"doğru"_s, u"ERP"_s)}).close);

        const Session::Reply unreadable = session.handle(
            {PacketType::Rpc, executeSql(u"EXEC stoksearch @carigrupid=@A @SFIELD=''"_s,
                                         u"@A int"_s, rpcParameter(u"@A"_s, intValue(1)))});
        QVERIFY(!unreadable.close);
        // The error comes as a token, and the DONE bit 0x02 marks the request as failed while the
        // session stays open.
        QCOMPARE(readAnswer(unreadable.tokens).errorNumber, 50000);
        QVERIFY(readAnswer(unreadable.tokens).lastDoneStatus & 0x02);

        const QByteArray values =
            rpcParameter(u"@A"_s, intValue(21)) + rpcParameter(u"@B"_s, intValue(0), true);
        const Session::Reply doubled =
            session.handle({PacketType::Rpc,
                            executeSql(u"SET @B = @A * 2"_s, u"@A int, @B int OUTPUT"_s, values)});
        QVERIFY(!doubled.close);
        ByteWriter returned; // RETURNVALUE of the fourth RPC parameter, output status
        returned.u8(0xAC);
        // Ordinal 4 is what the session writes for @B, the last of the four RPC parameters.
        returned.u16(4);
        returned.bVarChar(u"@B"_s);
        // Status 0x01 marks an output parameter's value. The user type 0 and the flags 0x0001 come
        // next.
        returned.u8(0x01);
        returned.u32(0);
        returned.u16(0x0001);
        returned.bytes(intValue(42));
        // A RETURNSTATUS of 0 comes right before the RETURNVALUE.
        const QByteArray expected = QByteArray("\x79\0\0\0\0", 5) // RETURNSTATUS 0
                                    + returned.data();
        const qsizetype at = doubled.tokens.indexOf(expected);
        QVERIFY(at >= 0);
        // Exactly one 13-byte token follows the RETURNVALUE.
        QCOMPARE(at + expected.size() + 13, doubled.tokens.size()); // then DONEPROC
        QCOMPARE(readAnswer(doubled.tokens).lastDoneStatus, quint16(0));
    }

    // Variables of a DECLARE are NULL until set and usable after it, as on
    // SQL Server, with its errors for what it refuses; an RPC takes at most
    // 2,100 parameters (sp_executesql's two included).
    void executeSqlDeclaresVariables_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("values");
        QTest::addColumn<int>("error");
        QTest::newRow("declared, set and read")
            << u"DECLARE @R int, @N int; SET @R = @P0 * 2; SELECT @R AS R, @N AS N"_s << 1 << 0;
        // @P0 already exists as a parameter, so declaring it again fails.
        QTest::newRow("declared twice") << u"DECLARE @P0 int"_s << 1 << 134;
        QTest::newRow("declared with a value") << u"DECLARE @R int = 1"_s << 1 << 50000;
        QTest::newRow("read before the DECLARE") << u"SELECT @R AS R; DECLARE @R int"_s << 1 << 137;
        // 2098 values plus @stmt and @params make exactly 2100 parameters. 2099 values make 2101,
        // which is refused.
        QTest::newRow("at the parameter limit") << u"SELECT 1 AS X"_s << 2098 << 0;
        QTest::newRow("over the parameter limit") << u"SELECT 1 AS X"_s << 2099 << 8003;
    }

    void executeSqlDeclaresVariables()
    {
        QFETCH(QString, statement);
        QFETCH(int, values);
        QFETCH(int, error);
        QTemporaryDir dir;
        ServerContext context(demoServer(dir));
        Session session(context, 1);
        QVERIFY(
            !session.handle({PacketType::Login7, login7(u"bayi"_s, u"doğru"_s, u"ERP"_s)}).close);

        QStringList declarations;
        QByteArray bound;
        // Each value @Pi is declared as int and bound to 21 + i.
        for (int i = 0; i < values; ++i) {
            declarations.append(u"@P%1 int"_s.arg(i));
            bound += rpcParameter(u"@P%1"_s.arg(i), intValue(21 + i));
        }
        const Session::Reply reply = session.handle(
            {PacketType::Rpc, executeSql(statement, declarations.join(u", "), bound)});
        QVERIFY(!reply.close);
        const Answer answer = readAnswer(reply.tokens);
        QCOMPARE(answer.errorNumber, error);
        // The DONE error bit is set exactly when an error number is expected.
        QCOMPARE(bool(answer.lastDoneStatus & 0x02), error != 0);
        if (error == 0 && values == 1) {
            // The row: R = 42 (an int of four bytes), N = NULL (a text of
            // unknown type, whose NULL is eight 0xFF bytes).
            const QByteArray row = QByteArray("\xD1\x04\x2A\0\0\0", 6) + QByteArray(8, '\xFF');
            QVERIFY(reply.tokens.contains(row));
        }
    }

    // What the PRELOGIN answers, by the server's offer and the client's wish,
    // as SQL Server answers.
    void preloginEncryptionAnswer_data()
    {
        QTest::addColumn<EncryptionOffer>("offer");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("answer");

        using namespace encryption;
        QTest::newRow("no certificate, client asks")
            << EncryptionOffer::None << int(on) << int(notSupported);
        QTest::newRow("certificate, client asks")
            << EncryptionOffer::Available << int(on) << int(on);
        QTest::newRow("certificate, client says off: the login alone")
            << EncryptionOffer::Available << int(off) << int(off);
        QTest::newRow("certificate, client cannot")
            << EncryptionOffer::Available << int(notSupported) << int(notSupported);
        // A forced offer answers required, even to a client that says off or cannot encrypt.
        QTest::newRow("forced, client says off")
            << EncryptionOffer::Forced << int(off) << int(required);
        QTest::newRow("forced, client cannot")
            << EncryptionOffer::Forced << int(notSupported) << int(required);
        QTest::newRow("forced, client asks") << EncryptionOffer::Forced << int(on) << int(on);
    }

    void preloginEncryptionAnswer()
    {
        QFETCH(EncryptionOffer, offer);
        QFETCH(int, requested);
        QFETCH(int, answer);
        // The answer depends only on the offer and the client's requested value.
        const quint8 answered = encryptionAnswer(offer, quint8(requested));
        QCOMPARE(int(answered), answer);
        // The answer's own option table carries it.
        QCOMPARE(int(parsePrelogin(preloginResponse(answered)).encryption), answer);
    }

    // The transport between a client's bytes and the TDS packets, without a
    // socket: the handshake rides in PRELOGIN packets both ways, then TLS
    // records carry the packets; a session for the login alone goes back to
    // plain packets after the LOGIN7.
    void tlsTransportCarriesTheSession_data()
    {
        QTest::addColumn<bool>("loginOnly");
        QTest::newRow("whole session") << false;
        QTest::newRow("login alone") << true;
    }

    void tlsTransportCarriesTheSession()
    {
        QFETCH(bool, loginOnly);
        QTemporaryDir dir;
        // Test certificates are written into the temporary directory, so nothing outside it is
        // touched.
        const testpki::TestCertificates files = testpki::writeTestCertificates(dir.path(), false);
        const b2b::tdstls::ServerCredentials credentials(files.certificate(u"server"_s),
                                                         files.key(u"server"_s));
        TlsTransport transport(&credentials);
        // loginOnly chooses between encrypting the whole session and encrypting only the login.
        transport.startHandshake(loginOnly);
        // An in-memory TLS client in place of a real connection.
        b2b::tdstls::Endpoint client(b2b::tdstls::Endpoint::Role::Client);

        // The client's handshake bytes go out as PRELOGIN packets, what comes
        // back is unwrapped from the server's PRELOGIN packets.
        int flights = 0;
        while (!client.handshake()) {
            // Each client flight is wrapped in PRELOGIN packets of at most 4096 bytes.
            const QByteArray sent = packetize(PacketType::Prelogin, client.takeOutput(), 4096);
            const TlsTransport::Received received = transport.receive(sent);
            // During the handshake nothing may pass up as session packets; every answer is
            // handshake bytes.
            QVERIFY(received.packets.isEmpty());
            QVERIFY(!received.answer.isEmpty());
            QCOMPARE(quint8(received.answer[0]), quint8(PacketType::Prelogin));
            // The server's packets are read as a client reads them: payloads in turn.
            QByteArray payloads;
            // Walks the server's packets by the big-endian length at offset 2, skipping each
            // 8-byte header.
            for (qsizetype at = 0; at < received.answer.size();) {
                const quint16 length =
                    qFromBigEndian<quint16>(received.answer.constData() + at + 2);
                payloads += received.answer.mid(at + 8, length - 8);
                at += length;
            }
            client.feed(payloads);
            // The bound stops a handshake that never ends from looping forever.
            QVERIFY(++flights <= 3);
        }
        // TLS 1.2: the client's last flight answers the server's, then the
        // server's Finished.
        if (!transport.encrypted()) {
            // The client's output still pending after its side is done is fed in; the server must
            // not answer it.
            const TlsTransport::Received last =
                transport.receive(packetize(PacketType::Prelogin, client.takeOutput(), 4096));
            QVERIFY(last.answer.isEmpty());
        }
        QVERIFY(transport.encrypted());
        // Both TLS versions take exactly two flights from the client before the loop ends.
        QCOMPARE(flights, 2);

        // 300 'L' bytes make it easy to see whether the plain login shows on the wire.
        const QByteArray login = packetize(PacketType::Login7, QByteArray(300, 'L'), 4096);
        client.write(login);
        const QByteArray wire = client.takeOutput();
        QVERIFY(!wire.contains(QByteArray(300, 'L')));
        // After decryption the server gets back exactly the packets the client wrote.
        QCOMPARE(transport.receive(wire).packets, login);
        // This must be called after the LOGIN7; in login-only mode it turns encryption off.
        transport.loginRead();
        QCOMPARE(transport.encrypted(), !loginOnly);

        // 20000 bytes span several 4096-byte packets, which must all pass through send.
        const QByteArray answer =
            packetize(PacketType::TabularResult, QByteArray(20000, 'A'), 4096);
        const QByteArray answerOnWire = transport.send(answer);
        if (loginOnly) {
            // In login-only mode the answer goes out as plain packets, unchanged.
            QCOMPARE(answerOnWire, answer);
            return;
        }
        // A run of 100 'A' bytes in the encrypted answer would mean the data leaked through as
        // plain text.
        QVERIFY(!answerOnWire.contains(QByteArray(100, 'A')));
        client.feed(answerOnWire);
        QCOMPARE(client.read(), answer);
    }

    // Bytes that are no handshake close the connection with a reason.
    void tlsTransportRefusesBrokenHandshakes_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("a LOGIN7 where the handshake was due")
            << packetize(PacketType::Login7, QByteArray(64, 'x'), 4096);
        QTest::newRow("garbage in a PRELOGIN packet")
            << packetize(PacketType::Prelogin, QByteArray(64, '\x16'), 4096);
        // The header's big-endian length of 4 is below the 8-byte header itself.
        QTest::newRow("packet shorter than its header")
            << QByteArray("\x12\x01\x00\x04\x00\x00\x01\x00", 8);
    }

    void tlsTransportRefusesBrokenHandshakes()
    {
        QFETCH(QByteArray, wire);
        QTemporaryDir dir;
        const testpki::TestCertificates files = testpki::writeTestCertificates(dir.path(), false);
        const b2b::tdstls::ServerCredentials credentials(files.certificate(u"server"_s),
                                                         files.key(u"server"_s));
        TlsTransport transport(&credentials);
        transport.startHandshake(false);
        // Each broken input must throw ProtocolError rather than return.
        QVERIFY_THROWS_EXCEPTION(ProtocolError, transport.receive(wire));
    }

    void sessionAnswersAndRefuses()
    {
        QTemporaryDir dir;
        ServerContext context(demoServer(dir));

        Session refused(context, 1);
        // The PRELOGIN must produce something to send before the login can be judged.
        QVERIFY(refused.handle({PacketType::Prelogin, preloginResponse()}).send);
        const Session::Reply wrong =
            refused.handle({PacketType::Login7, login7(u"bayi"_s, u"yanlış"_s, u"ERP"_s)});
        // A wrong password closes the session and carries error 18456.
        QVERIFY(wrong.close);
        QCOMPARE(readAnswer(wrong.tokens).errorNumber, 18456);

        Session early(context, 2);
        // A batch before any login closes the session.
        QVERIFY(
            early.handle({PacketType::SqlBatch, allHeaders() + toUtf16Bytes(u"SELECT 1"_s)}).close);

        Session session(context, 3);
        const Session::Reply login =
            session.handle({PacketType::Login7, login7(u"bayi"_s, u"doğru"_s, u"ERP"_s)});
        QVERIFY(!login.close);
        // The check only looks for the byte anywhere in the answer, not for its place.
        QVERIFY(login.tokens.contains(char(0xAD))); // LOGINACK
        // The packet size comes from the login record built by login7().
        QCOMPARE(session.packetSize(), 4096);

        // A whole message with broken contents: an error, and the session goes on.
        const Session::Reply odd = session.handle({PacketType::SqlBatch, allHeaders() + "abc"});
        // The three bytes after the headers are no whole number of UTF-16 code units; the answer
        // is error 8009, and the session stays open.
        QVERIFY(!odd.close);
        QCOMPARE(readAnswer(odd.tokens).errorNumber, 8009);
        QVERIFY(readAnswer(odd.tokens).lastDoneStatus & 0x02);

        const Session::Reply undeclared =
            session.handle({PacketType::Rpc, executeSql(u"SELECT @X"_s, u"@A int"_s,
                                                        rpcParameter(u"@A"_s, intValue(1)))});
        // @X is not among the declared parameters, so the answer is error 137.
        QCOMPARE(readAnswer(undeclared.tokens).errorNumber, 137);

        const Session::Reply selected =
            session.handle({PacketType::Rpc, executeSql(u"SELECT @A AS A"_s, u"@A int"_s,
                                                        rpcParameter(u"@A"_s, intValue(5)))});
        QCOMPARE(readAnswer(selected.tokens).firstToken, quint8(0x81)); // COLMETADATA
        // The last 13 bytes begin with the DONEPROC token byte.
        QCOMPARE(quint8(selected.tokens.at(selected.tokens.size() - 13)), quint8(0xFE)); // DONEPROC
        QCOMPARE(readAnswer(selected.tokens).lastDoneStatus, quint16(0));

        ByteWriter begin;
        begin.bytes(allHeaders());
        // A transaction manager request: headers, the request type, then two zero bytes.
        begin.u16(quint16(TransactionRequest::Begin));
        begin.u8(0);
        begin.u8(0);
        const Session::Reply began = session.handle({PacketType::TransactionManager, begin.data()});
        // The answer starts with an ENVCHANGE token (0xE3). Its type byte comes after the token
        // byte and its 2-byte length, at index 3.
        QCOMPARE(quint8(began.tokens[0]), quint8(0xE3));
        QCOMPARE(quint8(began.tokens[3]), quint8(8)); // begin transaction
        // Bit 0x04 of the DONE status is set once the transaction is open.
        QVERIFY(readAnswer(began.tokens).lastDoneStatus & 0x04);
        ByteWriter commit;
        commit.bytes(allHeaders());
        commit.u16(quint16(TransactionRequest::Commit));
        commit.u8(0);
        commit.u8(0);
        const Session::Reply committed =
            session.handle({PacketType::TransactionManager, commit.data()});
        // Commit answers with the ENVCHANGE type 9.
        QCOMPARE(quint8(committed.tokens[3]), quint8(9));

        // An attention request carries no payload.
        const Session::Reply attention = session.handle({PacketType::Attention, {}});
        // An attention is answered by a DONE whose status is 0x20 alone.
        QCOMPARE(readAnswer(attention.tokens).lastDoneStatus, quint16(0x20));
    }
};

// Runs the tests with only a core application, since no GUI is needed.
QTEST_GUILESS_MAIN(tst_ErpSimProtocol)
#include "tst_erpsimprotocol.moc"
