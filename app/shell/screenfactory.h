#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace b2b::shell {

// The working screens embedded into the main window's content host.
enum class EmbeddedScreen { Search, Campaign, Basket, Statement, MyOrders };
// The windows the button bar opens modally.
enum class ModalScreen { BankAccounts, Feedback, About, Theme, QuickOrder };

QString screenTitle(EmbeddedScreen screen);
QString screenTitle(ModalScreen screen);

// Makes the screens the main window opens. Each subsystem registers the maker
// of its screen; a kind nobody has registered yet gets a page that says so.
class ScreenFactory {
public:
    // An embedded screen, created as a child of `host` and not yet shown.
    using EmbeddedMaker = std::function<QWidget *(QWidget *host)>;
    using ModalMaker = std::function<std::unique_ptr<QDialog>(QWidget *parent)>;

    void registerScreen(EmbeddedScreen screen, EmbeddedMaker maker);
    void registerScreen(ModalScreen screen, ModalMaker maker);

    QWidget *create(EmbeddedScreen screen, QWidget *host) const;
    std::unique_ptr<QDialog> create(ModalScreen screen, QWidget *parent) const;

private:
    QMap<EmbeddedScreen, EmbeddedMaker> m_embedded;
    QMap<ModalScreen, ModalMaker> m_modal;
};

} // namespace b2b::shell
