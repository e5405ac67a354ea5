#pragma once

#include <QLoggingCategory>
#include <QString>

namespace b2b::locale {

// Where the original English texts of the failures that the dealer reads in
// Turkish are kept for support ("b2b.errors").
Q_DECLARE_LOGGING_CATEGORY(errorLog)

// The dealer's Turkish sentence for the common failures of the operating
// system and of db-lib, from one table: the system's error numbers (errno)
// met while writing a file or talking to the server, and db-lib's own error
// numbers (SYBE...). The sentences end in a full stop.
class ErrorTexts {
public:
    // Why a file could not be written ("Diskte yeterli yer yok."). A cause
    // without a sentence of its own is given in the system's words.
    static QString fileWriteCause(int systemError);
    // The same for a cause known only by the system's text, as
    // QFileDevice::errorString() gives it; a text that names none of the
    // table's causes is returned as it is.
    static QString fileWriteCause(const QString &systemText);

    // Why the database server could not be reached or stopped answering:
    // the sentence of the operating system's error where it has one (it
    // names the cause more closely), else that of db-lib's error number;
    // empty when neither has one.
    static QString connectionCause(int libraryError, int systemError);

    // A sentence followed by db-lib's own text, cut to one line, for the
    // support staff the dealer reads it to.
    static QString withOriginal(const QString &sentence, const QString &original);
};

} // namespace b2b::locale
