#pragma once

#include <QApplication>

namespace b2b::shell {

// The program's application object. An exception that escapes an action
// (a button click, a timer, a key press) ends only that action: it is shown
// by the general error report and the program goes on. Qt's own texts
// (the standard dialogs' buttons and labels, context menus) are Turkish
// from the start, where Qt's Turkish translation is installed (Debian's
// qt6-translations-l10n).
class B2BApplication : public QApplication {
    Q_OBJECT

public:
    B2BApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace b2b::shell
