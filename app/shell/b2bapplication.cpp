#include "app/shell/b2bapplication.h"

#include "app/codec/sixbit.h"
#include "app/dialogs/errorreport.h"
#include "data/sql/databaseerror.h"

namespace b2b::shell {

using dialogs::reportError;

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
    return false;
}

} // namespace b2b::shell
