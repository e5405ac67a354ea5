#include "app/login/loginaction.h"

#include "app/login/loginini.h"
#include "core/dialogs/dialogservice.h"
#include "core/locale/turkishformat.h"
#include "data/basketquery.h"
#include "data/datamodule.h"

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

    if (!openCustomer(entries.code)) {
        inform(QStringLiteral("Böyle Bir Cari Kodu Sistemimize Kayıtlı Değildir"));
        return Outcome::UnknownCustomer;
    }
    // Exactly as stored: case counts and blanks are not trimmed.
    if (entries.password != m_dm.Cari.fieldByName(u"OZELALAN1").toString()) {
        inform(QStringLiteral("Şifrenizi yanlış girdiniz. Lütfen Tekrar Deneyiniz."));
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

bool LoginAction::openCustomer(const QString &code)
{
    data::Query &customer = m_dm.Cari;
    customer.close();
    customer.setSql(QStringLiteral("Select * from CARI where KOD=:CODE"));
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
    users.setSql(
        QStringLiteral("SELECT TOP 1 * FROM AKS_B2BUSERS WHERE CARIID=:CAR AND ADISOYADI=:P"));
    users.setParam(u"CAR", customerId);
    users.setParam(u"P", processorId);
    users.open();
    if (!users.isEmpty())
        return;
    users.close();
    users.setSql(QStringLiteral(
        "INSERT INTO AKS_B2BUSERS (CARIID,SIRANO,DURUM,ADISOYADI) VALUES (:CAR,1,1,:P)"));
    users.setParam(u"CAR", customerId);
    users.setParam(u"P", processorId);
    users.execSql();
}

int LoginAction::bannerCount()
{
    data::Query &check = m_dm.bkontrol;
    check.close();
    check.setSql(QStringLiteral("SELECT COUNT(*) FROM IHC_BANNER"));
    check.open();
    return check.value(0, 0).toInt();
}

void LoginAction::loadBasketAndBalance()
{
    data::openBasket(m_dm, data::BasketDiscountGroup::OzelGrup1);
    data::Query &balance = m_dm.CariAylik;
    balance.close();
    balance.setSql(
        QStringLiteral("SELECT * FROM CARI_AYLIK WHERE AY=0 AND YIL=0 AND KARTID=:CARIID"));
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

void LoginAction::openRegistration(const QString &code, int slotIndex)
{
    if (code.isEmpty() || (code == u"ADMIN" && slotIndex < 0)) {
        inform(QStringLiteral("Lütfen cari kodunuzu giriniz ve kayıt yapmak istediğiniz "
                              "kullanıcı numarasını seçiniz."));
        return;
    }
    if (!openCustomer(code)) {
        inform(QStringLiteral("lütfen Cari Kodunuzu Doğru Bir Şekilde Giriniz."));
        return;
    }
    data::Query &users = m_dm.General;
    users.close();
    users.setSql(QStringLiteral("SELECT * FROM AKS_B2BUSERS WHERE CARIID=:PAR"));
    users.setParam(u"PAR", m_dm.Cari.fieldByName(u"ID"));
    users.open();

    RegistrationRequest request;
    request.code = code;
    request.slot = slotIndex >= 0 ? slotIndex + 1 : 1;
    request.allSlotsTaken = users.recordCount() >= kSlotCount;
    m_hooks.openRegistration(request);
}

} // namespace b2b::login
