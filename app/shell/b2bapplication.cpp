/*
 * Sets up the application object: it installs Qt's Turkish translation and wraps event delivery so
 * that an exception from a handler is reported and the program goes on.
 */
#include "app/shell/b2bapplication.h"

#include "core/codec/sixbit.h"
#include "core/dialogs/errorreport.h"
#include "core/locale/errortexts.h"
#include "data/sql/databaseerror.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace b2b::shell {

using dialogs::reportError;

B2BApplication::B2BApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The translator is a child of the application and lives as long as it; a missing translation
    // only logs a warning.
    auto *translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_tr"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        qCWarning(locale::errorLog) << "Qt's Turkish translation (qtbase_tr) is not installed";
}

// DatabaseError and CodecError each give their own message, and any other std::exception gives its
// what() text. Returning false reports the event as not handled.
bool B2BApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const sql::DatabaseError &error) {
        reportError(error.message());
    } catch (const codec::CodecError &error) {
        reportError(error.message());
    } catch (const std::exception &error) {
        reportError(QString::fromUtf8(error.what()));
    }
    return false;
}

} // namespace b2b::shell
