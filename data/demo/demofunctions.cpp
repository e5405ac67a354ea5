/*
 * Folds text into search keys and registers the SQLite scalar functions that the demo schema and
 * queries call. foldUtf8 walks UTF-8 bytes, decodes each well-formed sequence, folds the code
 * point with sql::foldedLetter and re-encodes it with appendUtf8. searchKey runs the same fold on
 * a QString and TR_FOLD runs it inside SQLite, so a key built in C++ compares equal to one the
 * schema stored. registerDemoFunctions has to run on a handle before any SQL there uses these
 * names, since SQLite rejects unknown functions.
 */
#include "demofunctions.h"

#include "data/sql/databaseerror.h"
#include "data/sql/partcodekey.h"

#include <sqlite3.h>
#include <string>
#include <string_view>

namespace b2b::demo {

namespace {

// Encodes one code point as one to four bytes by its range; for example Ö, U+00D6, is below 0x800
// and becomes 0xC3 0x96.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Folds UTF-8 text into `out` (cleared first). Bytes that are not valid
// UTF-8 are copied unchanged: a search key only has to compare equal to
// itself.
void foldUtf8(std::string_view in, std::string &out)
{
    out.clear();
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto lead = static_cast<unsigned char>(in[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(sql::foldedLetter(lead)));
            ++i;
            continue;
        }
        // The sequence length comes from the lead byte alone. A stray continuation byte (0x80 to
        // 0xBF), or a sequence cut off by the end of the input, is copied one byte at a time.
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length == 1 || i + length > in.size()) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. For C3 96 this gives 3, and then (3 << 6) | 0x16 = 0xD6.
        char32_t c = lead & (0xFF >> (length + 1));
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(in[i + k]);
            // Every following byte must have the form 10xxxxxx. If one does not, all `length`
            // bytes are copied unchanged and skipped together.
            valid = valid && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (valid)
            appendUtf8(out, sql::foldedLetter(c));
        else
            out.append(in.substr(i, length));
        i += length;
    }
}

// The length is read after the text conversion, so a value that holds NUL bytes is not cut short.
// A NULL value gives an empty view.
std::string_view textArgument(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? std::string_view(text, sqlite3_value_bytes(value)) : std::string_view();
}

void trFold(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    std::string folded;
    foldUtf8(textArgument(argv[0]), folded);
    // SQLITE_TRANSIENT makes SQLite copy the result, because `folded` is destroyed when the
    // function returns.
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// Each discount applies to what the previous one left. For amount 100 with d1 = 10 and d2 = 5: 100
// − 10 = 90, then 90 − 4.5 = 85.5.
void getIskontoluFiyat(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    double amount = sqlite3_value_double(argv[0]);
    for (int i = 1; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            amount -= amount * sqlite3_value_double(argv[i]) / 100.0;
    }
    sqlite3_result_double(context, amount);
}

// SQLITE_DETERMINISTIC lets SQLite use the function in index expressions and evaluate it once per
// constant argument.
void createFunction(sqlite3 *db, const char *name, int argumentCount,
                    void (*function)(sqlite3_context *, int, sqlite3_value **))
{
    // Innocuous: the schema's triggers call TR_FOLD, which SQLite allows
    // under a distrusted schema only for functions without side effects.
    const int rc = sqlite3_create_function_v2(db, name, argumentCount,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                              nullptr, function, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw sql::DatabaseError(
            QStringLiteral("%1 işlevi tanımlanamadı: %2")
                .arg(QString::fromLatin1(name), QString::fromUtf8(sqlite3_errmsg(db))));
    }
}

} // namespace

QString searchKey(QStringView text)
{
    std::string folded;
    const QByteArray utf8 = text.toUtf8();
    foldUtf8(std::string_view(utf8.constData(), utf8.size()), folded);
    return QString::fromUtf8(folded.data(), static_cast<qsizetype>(folded.size()));
}

// A failed registration throws sql::DatabaseError naming the function. If TR_FOLD fails,
// GET_ISKONTOLU_FIYAT is not attempted.
void registerDemoFunctions(sqlite3 *db)
{
    createFunction(db, "TR_FOLD", 1, &trFold);
    createFunction(db, "GET_ISKONTOLU_FIYAT", 6, &getIskontoluFiyat);
}

} // namespace b2b::demo
