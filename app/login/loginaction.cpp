/*
 * Runs a customer's login and the lookup behind a registration against the data module. A login
 * posts two requests to the session thread through post(). The first reads the customer, opening a
 * dealer session first when the gateway is in use, and its answer checks code and password on the
 * GUI thread. Then handOver's request records the terminal and reads banners, basket and balance,
 * and finish() applies them, shows the windows and writes the login file. m_running tracks the
 * single request in flight, which cancel() ends.
 */
#include "app/login/loginaction.h"

#include "app/login/loginini.h"
#include "core/locale/turkishformat.h"
#include "data/actionanswer.h"
#include "data/basketquery.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/sql/databaseerror.h"
#include "data/statements/catalogue.h"
#include "data/statements/gatewaymessages.h"

namespace b2b::login {

namespace {

// Slots per customer; a registration reports all slots taken when the customer already has at
// least this many users.
constexpr int kSlotCount = 5;

// What the customer's read gave, on the session thread.
struct CustomerStep {
    // Through the gateway: the gateway's number when it refused the code and
    // password (statements/gatewaymessages.h); the customer was not read then.
    std::optional<int> refused;
    // Empty when the gateway refused the customer, since the read is then skipped.
    std::optional<data::Fetched> customer;
    // The registration entry: the customer's users, read with the customer.
    std::optional<data::Fetched> users;
};

// What the second request of a login gave.
struct HandOverStep {
    data::Fetched banners;
    data::Fetched basket;
    data::Fetched balance;
};

// Through the gateway: the session of the customer's code and password, on
// the session thread. The gateway's number when it refuses them, the
// installation's connection then kept.
std::optional<int> openDealerSession(data::Connection &connection, const QString &code,
                                     const QString &password)
{
    // db-lib takes an empty login name for the system's own sign-on; no
    // customer has an empty code.
    if (code.isEmpty())
        return statements::kUnknownCustomerNumber;
    // The installation's profile is kept so that a refused or failing sign-on can put it back;
    // after a success the connection keeps the dealer's profile.
    const sql::ConnectionProfile installation = connection.profile();
    sql::ConnectionProfile dealer = installation;
    dealer.user = code;
    dealer.password = password;
    connection.setProfile(dealer);
    try {
        connection.open();
        return std::nullopt;
    } catch (const sql::DatabaseError &error) {
        // Restored before both the known refusals and the rethrow, so no failure leaves the
        // dealer's profile on the connection.
        connection.setProfile(installation);
        // Only these two server numbers become an answer; any other database error is rethrown to
        // the request.
        if (error.serverNumber() == statements::kUnknownCustomerNumber
            || error.serverNumber() == statements::kWrongPasswordNumber)
            return error.serverNumber();
        throw;
    }
}

// The read of the customer by its code, taken on the GUI thread.
data::Fetch customerFetch(data::TDM &dm, const QString &code)
{
    data::Query &customer = dm.Cari;
    // The statement and CODE parameter are set on the GUI thread; the request built from them runs
    // later in readCustomer on the session connection.
    customer.setSql(statements::text(statements::Id::CustomerByCode));
    customer.setParam(u"CODE", code);
    return customer.fetchRequest();
}

CustomerStep readCustomer(data::Connection &session, bool throughGateway, const QString &code,
                          const QString &password, const data::Fetch &customer)
{
    CustomerStep step;
    if (throughGateway)
        step.refused = openDealerSession(session, code, password);
    // Without the gateway, refused stays empty and the customer is always read.
    if (!step.refused)
        step.customer = customer.run(session);
    return step;
}

bool hasRows(const sql::ExecResult &result)
{
    return !result.resultSets.isEmpty() && !result.resultSets.constFirst().rows.isEmpty();
}

// The first login from a machine records it in slot 1, approved, with the
// processor identifier in place of a name.
void recordTerminal(data::Connection &session, const QVariant &customerId,
                    const QString &processorId, int timeoutSeconds)
{
    sql::ParameterList params;
    params.bind(u"CAR", customerId);
    params.bind(u"P", processorId);
    // When this customer and processor are already on record nothing is written, so repeated
    // logins from one machine leave one record.
    if (hasRows(session.execute(statements::text(statements::Id::TerminalOfCustomer), params,
                                timeoutSeconds)))
        return;
    session.execute(statements::text(statements::Id::TerminalRecord), params, timeoutSeconds);
}

// The customer as read, in Cari. The balance, a detail of Cari, is closed
// first: it would read itself again on the GUI thread, and the login reads
// it anew anyway.
void showCustomer(data::TDM &dm, CustomerStep &step)
{
    // Nothing was read after a refusal, and Cari is then left as it was.
    if (!step.customer)
        return;
    dm.CariAylik.close();
    dm.Cari.applyFetch(std::move(*step.customer));
}

// Calls done at once with a value, before the calling method returns, without posting any request.
template <typename Result>
void answerAtOnce(const std::function<void(data::Answer<Result> &)> &done, Result result)
{
    data::Answer<Result> answer;
    answer.emplace(std::move(result));
    done(answer);
}

} // namespace

// One login on its way through its requests.
struct LoginAction::Run {
    LoginEntries entries;
    QString processorId;
    QPointer<QObject> context;
    LoginDone done;
};

LoginAction::LoginAction(data::TDM &dm, const LoginIni &ini, PasswordVault &vault, Hooks hooks)
    : m_dm(dm)
    , m_ini(ini)
    , m_vault(vault)
    , m_hooks(std::move(hooks))
{}

LoginAction::~LoginAction() = default;

QString LoginAction::balanceText(double total)
{
    // The total is rounded to two places through its Turkish text form. The word after the amount
    // follows the unrounded total: a positive total says BORÇ, a negative one says ALACAK, and
    // exactly 0 gets neither.
    const double rounded = locale::turkishLocale().toDouble(locale::formatFixed(total, 2));
    QString text = QStringLiteral("Güncel Borcunuz : ") + locale::formatShortest(rounded)
                   + QStringLiteral(" TL");
    if (total > 0)
        text += QStringLiteral(" BORÇ");
    else if (total < 0)
        text += QStringLiteral(" ALACAK");
    return text;
}

template <typename Job, typename OnAnswer>
void LoginAction::post(QObject *context, Job job, OnAnswer onAnswer)
{
    // m_running holds the ticket of the request in flight.
    m_running = data::request(m_dm.ByteData, context, std::move(job),
                              [this, onAnswer = std::move(onAnswer)](auto &answer) {
                                  // Reset before onAnswer runs, because handOver posts its request
                                  // from inside that answer and sets m_running anew.
                                  m_running = 0;
                                  onAnswer(answer);
                              });
}

void LoginAction::cancel()
{
    // 0 means that no request is in flight.
    if (m_running != 0)
        m_dm.ByteData.worker().cancel(m_running);
}

void LoginAction::login(const LoginEntries &entries, QObject *context, LoginDone done)
{
    // Read before the early exit below, so the hook is called even for a login that is ignored.
    const QString processorId = m_hooks.processorId();
    // An empty code with a password and a chosen slot is answered Ignored at once, without any
    // request.
    if (entries.code.isEmpty() && !entries.password.isEmpty() && entries.slotIndex >= 0) {
        answerAtOnce(done, Result{Outcome::Ignored});
        return;
    }
    // Shared by both stages' callbacks, so entries, context and done live until the last answer
    // arrives.
    auto run = std::make_shared<Run>(Run{entries, processorId, context, std::move(done)});
    post(
        context,
        [gateway = m_hooks.throughGateway, code = entries.code, password = entries.password,
         customer = customerFetch(m_dm, entries.code)](data::Connection &session) {
            return readCustomer(session, gateway, code, password, customer);
        },
        [this, run](data::Answer<CustomerStep> &answer) {
            data::passAnswer(answer, run->done, [&](CustomerStep &step) -> std::optional<Result> {
                showCustomer(m_dm, step);
                // Unknown means the gateway refused the code, or nothing was refused and Cari came
                // back empty; a gateway session that opens but finds no row also ends here.
                if (step.refused == statements::kUnknownCustomerNumber
                    || (!step.refused && m_dm.Cari.isEmpty()))
                    return Result{Outcome::UnknownCustomer,
                                  statements::kUnknownCustomerText.toString()};
                // Even after the gateway accepted the session, the password is still compared with
                // Cari's password column.
                if (step.refused == statements::kWrongPasswordNumber
                    || !statements::passwordMatches(
                        run->entries.password, m_dm.Cari.fieldByName(statements::kPasswordColumn)))
                    return Result{Outcome::WrongPassword,
                                  statements::kWrongPasswordText.toString()};
                // No result is returned here; the outcome comes from handOver's answer, which
                // gives LoggedIn.
                handOver(run);
                return std::nullopt;
            });
        });
}

void LoginAction::handOver(const std::shared_ptr<Run> &run)
{
    // Read from Cari as applied by the first answer, so handOver must follow showCustomer.
    const QVariant customerId = m_dm.Cari.fieldByName(u"ID");
    data::Query &banners = m_dm.bkontrol;
    // Both queries are closed and set up on the GUI thread before their fetch requests are taken
    // into the job below.
    banners.close();
    banners.setSql(statements::text(statements::Id::BannerCount));
    data::Query &balance = m_dm.CariAylik;
    balance.close();
    balance.setSql(statements::text(statements::Id::CustomerBalanceAtLogin));
    balance.setParam(u"CARIID", customerId);
    // The login does not depend on the terminal record. A machine without
    // any identifier is not recorded: an empty name in slot 1 would let
    // anybody pass the terminal change's check with empty boxes.
    post(
        run->context,
        [customerId, processorId = run->processorId,
         terminalTimeout = m_dm.UserLogin.commandTimeout(), bannerRead = banners.fetchRequest(),
         basketRead = data::basketFetch(m_dm, data::BasketDiscountGroup::OzelGrup1),
         balanceRead = balance.fetchRequest()](data::Connection &session) {
            if (!processorId.isEmpty())
                recordTerminal(session, customerId, processorId, terminalTimeout);
            // Banners, basket and balance are read in this order on one session, after any
            // terminal record.
            return HandOverStep{bannerRead.run(session), basketRead.run(session),
                                balanceRead.run(session)};
        },
        [this, run](data::Answer<HandOverStep> &answer) {
            data::passAnswer(answer, run->done, [&](HandOverStep &step) -> std::optional<Result> {
                finish(run->entries, std::move(step.banners), std::move(step.basket),
                       std::move(step.balance));
                return Result{Outcome::LoggedIn};
            });
        });
}

void LoginAction::finish(const LoginEntries &entries, data::Fetched banners, data::Fetched basket,
                         data::Fetched balance)
{
    // The login is hidden first, then the banner is shown when the count in bkontrol's first cell
    // is above 0, and then the main window. The basket and balance are loaded after that, and the
    // login file is written last, only after a successful login.
    m_hooks.hideLogin();
    m_dm.bkontrol.applyFetch(std::move(banners));
    if (m_dm.bkontrol.value(0, 0).toInt() > 0)
        m_hooks.showBanner();
    m_hooks.showMainWindow();
    data::loadBasket(m_dm, std::move(basket));
    m_dm.CariAylik.applyFetch(std::move(balance));
    fillStatusBar();
    m_ini.writeLogin(entries.code, entries.slotIndex, entries.remember, entries.password, m_vault);
    m_hooks.requestBasketCounterRefresh();
}

void LoginAction::fillStatusBar()
{
    m_hooks.setStatusPanel(0, QStringLiteral("CARİ KODU : ")
                                  + m_dm.Cari.fieldByName(u"KOD").toString());
    m_hooks.setStatusPanel(1, QStringLiteral("MÜŞTERİ ÜNVANI : ")
                                  + m_dm.Cari.fieldByName(u"ADI").toString());
    // customerBalance() comes after the balance fetch was applied to CariAylik, so it shows this
    // login's figures.
    m_hooks.setStatusPanel(2, balanceText(m_dm.customerBalance()));
}

void LoginAction::openRegistration(const QString &code, const QString &password, int slotIndex,
                                   QObject *context, RegistrationDone done)
{
    // An empty code, or ADMIN without a chosen slot, is answered at once with the prompt, without
    // any request.
    if (code.isEmpty() || (code == u"ADMIN" && slotIndex < 0)) {
        answerAtOnce(done,
                     Registration{QStringLiteral("Lütfen cari kodunuzu giriniz ve kayıt yapmak "
                                                 "istediğiniz kullanıcı numarasını seçiniz.")});
        return;
    }
    // General is prepared on the GUI thread; in the session only its command timeout is used, with
    // a fresh statement bound to the customer's ID.
    data::Query &users = m_dm.General;
    users.close();
    users.setSql(statements::text(statements::Id::UsersOfCustomer));
    post(
        context,
        [gateway = m_hooks.throughGateway, code, password, customer = customerFetch(m_dm, code),
         usersTimeout = users.commandTimeout()](data::Connection &session) {
            CustomerStep step = readCustomer(session, gateway, code, password, customer);
            // After a refusal or an empty customer read the users stay empty, and the answer then
            // asks for the correct code.
            if (!step.customer || step.customer->rowCount() == 0)
                return step;
            sql::ParameterList params;
            params.bind(u"PAR", step.customer->firstRowValue(u"ID"));
            step.users = data::Fetch{sql::Call::statement(
                                         statements::text(statements::Id::UsersOfCustomer), params),
                                     usersTimeout}
                             .run(session);
            return step;
        },
        [this, code, slotIndex, done = std::move(done)](data::Answer<CustomerStep> &answer) {
            data::passAnswer(answer, done, [&](CustomerStep &step) -> std::optional<Registration> {
                showCustomer(m_dm, step);
                // The wrong-password answer sets the second flag; other refusals and an unknown
                // code do not.
                if (step.refused == statements::kWrongPasswordNumber)
                    return Registration{statements::kWrongPasswordText.toString(), true};
                if (step.refused == statements::kUnknownCustomerNumber || !step.users)
                    return Registration{
                        QStringLiteral("lütfen Cari Kodunuzu Doğru Bir Şekilde Giriniz.")};
                m_dm.General.applyFetch(std::move(*step.users));
                RegistrationRequest request;
                request.code = code;
                // The 0-based slotIndex becomes a 1-based slot; for example, index 2 gives slot 3,
                // and no chosen slot gives 1.
                request.slot = slotIndex >= 0 ? slotIndex + 1 : 1;
                // For example, 5 users already present mark every slot as taken.
                request.allSlotsTaken = m_dm.General.recordCount() >= kSlotCount;
                return Registration{{}, false, request};
            });
        });
}

} // namespace b2b::login
