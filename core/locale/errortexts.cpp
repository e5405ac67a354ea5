/*
 * Turns operating-system and db-lib error numbers into the dealer's Turkish sentences using one
 * constant table, kRows. sentence() searches that table by source and number. fileWriteCause() and
 * connectionCause() choose which source to ask and what to give when no row matches, and
 * withOriginal() appends db-lib's own text after a sentence. The table is never changed, so the
 * calls need no order.
 */
#include "core/locale/errortexts.h"

#include "core/dialogs/quotedline.h"

#include <array>
#include <cerrno>

namespace b2b::locale {

// Defines the category that the header declares; the plugin loader's warning, for one, is logged
// under it.
Q_LOGGING_CATEGORY(errorLog, "b2b.errors")

namespace {

// Whose number a row of the table is: the operating system's met while
// writing a file or while talking to the server, or db-lib's own.
enum class Source { FileWrite, Network, Library };

// The source keeps file and network lookups apart: sentence() passes over a row of another source
// even where its number matches.
struct Row {
    Source source;
    int number;
    // A UTF-16 string literal of static storage, so every row stays valid for the whole run and
    // the table needs no construction.
    const char16_t *text;
};

// db-lib's error numbers (sybdb.h), which this library cannot include.
constexpr int kLibraryTimedOut = 20003;      // SYBETIME
constexpr int kLibraryReadFailed = 20004;    // SYBEREAD
constexpr int kLibraryWriteFailed = 20006;   // SYBEWRIT
constexpr int kLibraryNoSocket = 20008;      // SYBESOCK
constexpr int kLibraryCannotConnect = 20009; // SYBECONN
constexpr int kLibraryNoMemory = 20010;      // SYBEMEM
constexpr int kLibraryUnknownHost = 20013;   // SYBEUHST
constexpr int kLibraryUnexpectedEof = 20017; // SYBESEOF
constexpr int kLibraryDeadSession = 20047;   // SYBEDDNE

// db-lib's text after a sentence is cut to this many characters (two lines
// of a message box): enough for its phrase, the server's address and port,
// and the system's cause after them.
constexpr qsizetype kOriginalLength = 160;

// Numbers that share a sentence, such as EACCES and EPERM or ECONNRESET and EPIPE, each get their
// own row. If one number appeared twice under a source, only its first row would ever be found.
constexpr std::array kRows{
    Row{Source::FileWrite, ENOSPC, u"Diskte yeterli yer yok."},
    Row{Source::FileWrite, EDQUOT, u"Diskte size ayrılan yer doldu."},
    Row{Source::FileWrite, EACCES, u"Bu klasöre yazma izniniz yok."},
    Row{Source::FileWrite, EPERM, u"Bu klasöre yazma izniniz yok."},
    Row{Source::FileWrite, EROFS, u"Bu disk salt okunur; üzerine yazılamaz."},
    Row{Source::FileWrite, EFBIG, u"Dosya bu diskin alabileceğinden büyük."},
    Row{Source::FileWrite, EIO, u"Disk yazılırken bir donanım hatası oluştu."},
    Row{Source::FileWrite, ENOENT, u"Klasör bulunamadı."},
    Row{Source::FileWrite, ENOTDIR, u"Klasör bulunamadı."},
    Row{Source::FileWrite, EISDIR, u"Bu adda bir klasör var."},
    Row{Source::FileWrite, ENAMETOOLONG, u"Dosya adı çok uzun."},
    Row{Source::FileWrite, EMFILE, u"Açık dosya sayısı sınıra ulaştı."},
    Row{Source::FileWrite, ENFILE, u"Açık dosya sayısı sınıra ulaştı."},
    Row{Source::FileWrite, ENOMEM, u"Bellek yetersiz."},
    Row{Source::FileWrite, EBUSY, u"Dosya başka bir program tarafından kullanılıyor."},
    Row{Source::FileWrite, ETXTBSY, u"Dosya başka bir program tarafından kullanılıyor."},

    Row{Source::Network, ECONNREFUSED,
        u"Sunucu bağlantıyı kabul etmedi; sunucu çalışmıyor ya da adresi yanlış olabilir."},
    Row{Source::Network, ETIMEDOUT, u"Sunucu zamanında yanıt vermedi."},
    Row{Source::Network, EHOSTUNREACH,
        u"Sunucuya ulaşılamıyor; lütfen ağ bağlantınızı kontrol ediniz."},
    Row{Source::Network, ENETUNREACH,
        u"Sunucuya ulaşılamıyor; lütfen ağ bağlantınızı kontrol ediniz."},
    Row{Source::Network, EHOSTDOWN, u"Sunucu kapalı."},
    Row{Source::Network, ENETDOWN, u"Ağ bağlantısı yok; lütfen ağ bağlantınızı kontrol ediniz."},
    Row{Source::Network, ECONNRESET, u"Sunucu bağlantıyı kesti."},
    Row{Source::Network, EPIPE, u"Sunucu bağlantıyı kesti."},
    Row{Source::Network, ECONNABORTED, u"Bağlantı yarıda kesildi."},

    Row{Source::Library, kLibraryTimedOut, u"Sunucu zamanında yanıt vermedi."},
    Row{Source::Library, kLibraryReadFailed, u"Sunucudan gelen yanıt okunamadı."},
    Row{Source::Library, kLibraryWriteFailed, u"Sunucuya istek gönderilemedi."},
    Row{Source::Library, kLibraryNoSocket, u"Ağ bağlantısı açılamadı."},
    Row{Source::Library, kLibraryCannotConnect,
        u"Sunucuya bağlanılamadı; sunucu çalışmıyor ya da adresi yanlış olabilir."},
    Row{Source::Library, kLibraryNoMemory, u"Bellek yetersiz."},
    Row{Source::Library, kLibraryUnknownHost, u"Sunucunun adı bulunamadı; adresi yanlış olabilir."},
    Row{Source::Library, kLibraryUnexpectedEof, u"Sunucu bağlantıyı beklenmedik biçimde kapattı."},
    Row{Source::Library, kLibraryDeadSession, u"Sunucu bağlantısı kopmuş."},
};

QString sentence(Source source, int number)
{
    for (const Row &row : kRows) {
        if (row.source == source && row.number == number)
            return QString::fromUtf16(row.text);
    }
    // The empty text stands for no row; each caller tests isEmpty() to choose its fallback.
    return {};
}

} // namespace

QString ErrorTexts::fileWriteCause(int systemError)
{
    const QString known = sentence(Source::FileWrite, systemError);
    // A number without a row gets the system's own message plus a full stop, so it ends like the
    // table's sentences; ENOSPC gets the table's sentence instead.
    return known.isEmpty() ? qt_error_string(systemError) + u'.' : known;
}

QString ErrorTexts::fileWriteCause(const QString &systemText)
{
    // Qt writes a file's error as qt_error_string(errno): the number is
    // found again by its text.
    for (const Row &row : kRows) {
        // The match needs systemText to equal qt_error_string() of a FileWrite row's number
        // exactly; the first such row wins, and any other text is returned unchanged.
        if (row.source == Source::FileWrite && qt_error_string(row.number) == systemText)
            return QString::fromUtf16(row.text);
    }
    return systemText;
}

QString ErrorTexts::connectionCause(int libraryError, int systemError)
{
    // Zero counts as no system error and skips the network lookup. With libraryError
    // kLibraryCannotConnect and systemError ECONNREFUSED the network row's sentence wins; with
    // systemError 0 the library row's sentence is returned.
    const QString network = systemError != 0 ? sentence(Source::Network, systemError) : QString();
    return network.isEmpty() ? sentence(Source::Library, libraryError) : network;
}

QString ErrorTexts::withOriginal(const QString &sentence, const QString &original)
{
    // Gives "sentence (original)", with the original shortened by quotedLine() to kOriginalLength.
    return sentence + QStringLiteral(" (") + dialogs::quotedLine(original, kOriginalLength) + u')';
}

} // namespace b2b::locale
