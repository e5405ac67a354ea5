/*
 * Keeps one maker per screen kind and builds screens on request. The main window asks through the
 * two create overloads. A kind with no registered maker still gets a window: a titled page or
 * dialog saying the screen is not ready. Titles come from screenTitle, shared by both
 * placeholders, so a placeholder carries the name the real screen would have. Embedded screens
 * come back as children of the host, which owns them. Dialogs come back owned by the caller.
 */
#include "app/shell/screenfactory.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace b2b::shell {

namespace {

// One note text shared by the placeholder page and the placeholder dialog.
const QString kNotBuiltYet = QStringLiteral("Bu ekran henüz hazır değil.");

QLabel *titleLabel(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    QFont font = label->font();
    font.setBold(true);
    // Six points above the widget's own font size, so the title stands out from the note.
    font.setPointSize(font.pointSize() + 6);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Stands in for a screen whose subsystem has not registered it: its title and
// a note that it is not available, nothing else.
QWidget *unavailableScreen(const QString &title, QWidget *host)
{
    // Made a child of the host and left unshown, just as a registered maker's screen is.
    auto *page = new QWidget(host);
    page->setObjectName(QStringLiteral("unavailableScreen"));
    page->setWindowTitle(title);
    // Fills its own background, so it covers whatever lies under it in the host.
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(titleLabel(title, page));
    auto *note = new QLabel(kNotBuiltYet, page);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}

// The dialog's only control is a close button. Closing it rejects the dialog, so exec returns
// Rejected.
std::unique_ptr<QDialog> unavailableDialog(const QString &title, QWidget *parent)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setObjectName(QStringLiteral("unavailableDialog"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog.get());
    layout->addWidget(titleLabel(title, dialog.get()));
    layout->addWidget(new QLabel(kNotBuiltYet, dialog.get()));
    auto *buttons = new QDialogButtonBox(dialog.get());
    QPushButton *close = buttons->addButton(QStringLiteral("Kapat"), QDialogButtonBox::RejectRole);
    QObject::connect(close, &QPushButton::clicked, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

} // namespace

QString screenTitle(EmbeddedScreen screen)
{
    switch (screen) {
    case EmbeddedScreen::Search:
        return QStringLiteral("Ürün Arama");
    case EmbeddedScreen::Campaign:
        return QStringLiteral("Kampanya");
    case EmbeddedScreen::Basket:
        return QStringLiteral("Sepetim");
    case EmbeddedScreen::Statement:
        return QStringLiteral("Cari Hesap Ekstresi");
    case EmbeddedScreen::MyOrders:
        return QStringLiteral("Siparişlerim");
    }
    // Reached only with a value outside the listed kinds; the title is then empty.
    return {};
}

QString screenTitle(ModalScreen screen)
{
    switch (screen) {
    case ModalScreen::BankAccounts:
        return QStringLiteral("Banka Hesap Bilgileri");
    case ModalScreen::Feedback:
        return QStringLiteral("Öneri-Şikayet");
    case ModalScreen::About:
        return QStringLiteral("Hakkında");
    case ModalScreen::Theme:
        return QStringLiteral("Tema Seçimi");
    case ModalScreen::QuickOrder:
        return QStringLiteral("Hızlı Sipariş");
    }
    return {};
}

void ScreenFactory::registerScreen(EmbeddedScreen screen, EmbeddedMaker maker)
{
    // Registering a kind again replaces its earlier maker.
    m_embedded[screen] = std::move(maker);
}

void ScreenFactory::registerScreen(ModalScreen screen, ModalMaker maker)
{
    m_modal[screen] = std::move(maker);
}

QWidget *ScreenFactory::create(EmbeddedScreen screen, QWidget *host) const
{
    const auto maker = m_embedded.constFind(screen);
    // An unregistered kind falls back to the placeholder page under the same title the real screen
    // would carry.
    return maker != m_embedded.cend() ? (*maker)(host)
                                      : unavailableScreen(screenTitle(screen), host);
}

std::unique_ptr<QDialog> ScreenFactory::create(ModalScreen screen, QWidget *parent) const
{
    const auto maker = m_modal.constFind(screen);
    // Either branch hands the new dialog's ownership to the caller.
    return maker != m_modal.cend() ? (*maker)(parent)
                                   : unavailableDialog(screenTitle(screen), parent);
}

} // namespace b2b::shell
