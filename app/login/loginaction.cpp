#include "app/login/loginaction.h"

#include "app/login/loginini.h"
#include "core/dialogs/dialogservice.h"
#include "core/locale/turkishformat.h"
#include "data/basketquery.h"
#include "data/datamodule.h"
#include "data/sql/databaseerror.h"
#include "data/statements/catalogue.h"
#include "data/statements/gatewaymessages.h"

#include <QGuiApplication>

namespace b2b::login {

namespace {

constexpr int kSlotCount = 5;

void inform(const QString &text)
{
    dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), text);
}

} // namespace

LoginAction::LoginAction(data::TDM &dm, const LoginIni &ini, PasswordVault &vault, Hooks hooks)
    : m_dm(dm)
    , m_ini(ini)
    , m_vault(vault)
    , m_hooks(std::move(hooks))
{}

QString LoginAction::balanceText(double total)
{
    const double rounded = locale::turkishLocale().toDouble(locale::formatFixed(total, 2));
    QString text = QStringLiteral("Güncel Borcunuz : ") + locale::formatShortest(rounded)
                   + QStringLiteral(" TL");
    if (total > 0)
        text += QStringLiteral(" BORÇ");
    else if (total < 0)
        text += QStringLiteral(" ALACAK");
    return text;
}

LoginAction::Outcome LoginAction::login(const LoginEntries &entries)
{
    const QString processorId = m_hooks.processorId();
    if (entries.code.isEmpty() && !entries.password.isEmpty() && entries.slotIndex >= 0)
        return Outcome::Ignored;

    const std::optional<int> refused =
        m_hooks.throughGateway ? openDealerSession(entries.code, entries.password) : std::nullopt;
    if (refused == statements::kUnknownCustomerNumber
        || (!refused && !openCustomer(entries.code))) {
        inform(statements::kUnknownCustomerText.toString());
        return Outcome::UnknownCustomer;
    }
    if (refused == statements::kWrongPasswordNumber
        || !statements::passwordMatches(entries.password,
                                        m_dm.Cari.fieldByName(statements::kPasswordColumn))) {
        inform(statements::kWrongPasswordText.toString());
        m_hooks.focusPassword();
        return Outcome::WrongPassword;
    }
    // The login does not depend on the terminal record. A machine without
    // any identifier is not recorded: an empty name in slot 1 would let
    // anybody pass the terminal change's check with empty boxes.
    if (!processorId.isEmpty())
        recordTerminal(processorId);

    m_hooks.hideLogin();
    if (bannerCount() > 0)
        m_hooks.showBanner();
    m_hooks.showMainWindow();
    loadBasketAndBalance();
    fillStatusBar();
    m_ini.writeLogin(entries.code, entries.slotIndex, entries.remember, entries.password, m_vault);
    m_hooks.requestBasketCounterRefresh();
    return Outcome::LoggedIn;
}

std::optional<int> LoginAction::openDealerSession(const QString &code, const QString &password)
{
    // db-lib takes an empty login name for the system's own sign-on; no
    // customer has an empty code.
    if (code.isEmpty())
        return statements::kUnknownCustomerNumber;
    data::Connection &connection = m_dm.ByteData;
    const sql::ConnectionProfile installation = connection.profile();
    sql::ConnectionProfile dealer = installation;
    dealer.user = code;
    dealer.password = password;
    connection.setProfile(dealer);
    try {
        connection.open();
        return std::nullopt;
    } catch (const sql::DatabaseError &error) {
        connection.setProfile(installation);
        if (error.serverNumber() == statements::kUnknownCustomerNumber
            || error.serverNumber() == statements::kWrongPasswordNumber)
            return error.serverNumber();
        throw;
    }
}

bool LoginAction::openCustomer(const QString &code)
{
    data::Query &customer = m_dm.Cari;
    customer.close();
    customer.setSql(statements::text(statements::Id::CustomerByCode));
    customer.setParam(u"CODE", code);
    customer.open();
    return !customer.isEmpty();
}

// The first login from a machine records it in slot 1, approved, with the
// processor identifier in place of a name.
void LoginAction::recordTerminal(const QString &processorId)
{
    data::Query &users = m_dm.UserLogin;
    const QVariant customerId = m_dm.Cari.fieldByName(u"ID");
    users.close();
    users.setSql(statements::text(statements::Id::TerminalOfCustomer));
    users.setParam(u"CAR", customerId);
    users.setParam(u"P", processorId);
    users.open();
    if (!users.isEmpty())
        return;
    users.close();
    users.setSql(statements::text(statements::Id::TerminalRecord));
    users.setParam(u"CAR", customerId);
    users.setParam(u"P", processorId);
    users.execSql();
}

int LoginAction::bannerCount()
{
    data::Query &check = m_dm.bkontrol;
    check.close();
    check.setSql(statements::text(statements::Id::BannerCount));
    check.open();
    return check.value(0, 0).toInt();
}

void LoginAction::loadBasketAndBalance()
{
    data::openBasket(m_dm, data::BasketDiscountGroup::OzelGrup1);
    data::Query &balance = m_dm.CariAylik;
    balance.close();
    balance.setSql(statements::text(statements::Id::CustomerBalanceAtLogin));
    balance.setParam(u"CARIID", m_dm.Cari.fieldByName(u"ID"));
    balance.open();
}

void LoginAction::fillStatusBar()
{
    m_hooks.setStatusPanel(0, QStringLiteral("CARİ KODU : ")
                                  + m_dm.Cari.fieldByName(u"KOD").toString());
    m_hooks.setStatusPanel(1, QStringLiteral("MÜŞTERİ ÜNVANI : ")
                                  + m_dm.Cari.fieldByName(u"ADI").toString());
    m_hooks.setStatusPanel(2, balanceText(m_dm.customerBalance()));
}

void LoginAction::openRegistration(const QString &code, const QString &password, int slotIndex)
{
    if (code.isEmpty() || (code == u"ADMIN" && slotIndex < 0)) {
        inform(QStringLiteral("Lütfen cari kodunuzu giriniz ve kayıt yapmak istediğiniz "
                              "kullanıcı numarasını seçiniz."));
        return;
    }
    const std::optional<int> refused =
        m_hooks.throughGateway ? openDealerSession(code, password) : std::nullopt;
    if (refused == statements::kWrongPasswordNumber) {
        inform(statements::kWrongPasswordText.toString());
        m_hooks.focusPassword();
        return;
    }
    if (refused == statements::kUnknownCustomerNumber || !openCustomer(code)) {
        inform(QStringLiteral("lütfen Cari Kodunuzu Doğru Bir Şekilde Giriniz."));
        return;
    }
    data::Query &users = m_dm.General;
    users.close();
    users.setSql(statements::text(statements::Id::UsersOfCustomer));
    users.setParam(u"PAR", m_dm.Cari.fieldByName(u"ID"));
    users.open();

    RegistrationRequest request;
    request.code = code;
    request.slot = slotIndex >= 0 ? slotIndex + 1 : 1;
    request.allSlotsTaken = users.recordCount() >= kSlotCount;
    m_hooks.openRegistration(request);
}

} // namespace b2b::login
