/*
 * Turns exceptions that escape an event handler into an error message box, so they do not leave
 * the event loop. The application's notify wraps each event it delivers, and reports database
 * errors, codec errors and any other standard exception by their text.
 */
#include "app/shell/errorreport.h"

#include "app/codec/sixbit.h"
#include "app/dialogs/dialogservice.h"
#include "data/sql/databaseerror.h"

namespace b2b::shell {

void reportError(const QString &text)
{
    dialogs::dialogs().message(QStringLiteral("Hata"), text, dialogs::MessageIcon::Error);
}

B2BApplication::B2BApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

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
    // An event whose handler threw counts as not handled.
    return false;
}

} // namespace b2b::shell
