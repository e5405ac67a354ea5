#pragma once

#include "data/statements/pattern.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace b2b::statements {

// Every statement and procedure call the client sends to the ERP, declared
// once: the actions and the data layer build their requests from these
// entries, and the gateway in front of the ERP runs only what matches one of
// them, for the dealer its session belongs to.
enum class Id {
    // The data layer's own, on every SQL Server session.
    SessionTextSize,
    BeginTransaction,
    CommitTransaction,
    RollbackTransaction,
    // The connection step, on the embedded demo database only.
    EmbeddedErpTables,

    // Login and terminal registration.
    CustomerByCode,
    TerminalOfCustomer,
    TerminalRecord,
    BannerCount,
    CustomerBalanceAtLogin,
    UsersOfCustomer,
    UsersOfCustomerCode,
    CustomerByCodeForRegistration,
    ApprovedUserInSlot,
    TerminalRegistered,
    UserRegistration,

    // The data module's datasets.
    CustomerBalance,
    OrderLines,
    ProductHistory,
    Ads,
    NewReplies,
    BasketLines,
    MarkedBasketLines,

    // Main window timers and promotions.
    BasketCount,
    TickerTexts,
    Banner,
    AdPictures,
    AdProduct,

    // The catalogue.
    WordSearch,
    SentenceSearch,
    CategorySearch,
    Brands,
    Models,
    ProductGroups,
    CampaignProducts,
    AdPicture,
    PreviewPicture,
    Preview,
    ProductPictureExists,
    BasketLineOfProduct,
    BasketLineIncrease,
    BasketInsert,
    BasketLineDelete,

    // The basket and the order.
    DeliveryMethods,
    BasketRowUpdate,
    BasketLineRecalculation,
    OrderLock,
    LastOrderNumber,
    CustomerAddress,
    OrderHeader,
    OrderNote,
    BaseUnit,
    OrderLine,
    OrderedLineDelete,
    OrderLookup,
    MyOrders,
    OrderRowUpdate,
    OrderLineRowUpdate,
    OrderLineComment,
    QuickOrderCodes,
    BasketQuantities,

    // The account.
    BankAccounts,
    Feedback,
    FeedbackInsert,
    PasswordChange,
    AccountStatement,
    InvoiceLines,
    LinesOfInvoices,
    CarryOverDate,
    InvoiceTotal,
    ConnectionProbe,

    // The gateway's own look-ups: whose row an ID names.
    OwnerOfOrder,
    OwnerOfOrderLine,
    OwnerOfBasketLine,
    OwnerOfInvoice,
};

// Who may run an entry.
enum class Scope {
    Session,  // the data layer's session and transaction control, any session
    Embedded, // sent to the embedded demo database only, never to a server
    Shared,   // data every dealer reads alike: products, prices, groups, ads, banks
    Dealer,   // a dealer's own data: every value named in `bound` is the dealer's
    Gateway,  // the gateway's own statements, never a client's
};

// What ties a value of an entry to the dealer of the session.
enum class Binding {
    CustomerId,         // CARI.ID
    CustomerCode,       // CARI.KOD
    CustomerName,       // CARI.ADI (the feedback's USERNAME, the statement's title)
    CustomerGroup,      // one of the dealer's discount groups (CARI.OZELGRUP1, OZELGRUP5)
    UserSlot,           // a user slot of the dealer, 1 to 5 (AKS_B2BUSERS.SIRANO)
    Order,              // SIPARIS.ID of one of the dealer's orders
    OrderNumber,        // SIPARIS.FISNO of the dealer: orderNumberPrefix() and a number
    OrderNumberPattern, // orderNumberPrefix() followed by '%', for LIKE
    OrderLine,          // SIP_HAR.ID of a line of one of the dealer's orders
    BasketLine,         // AKS_BASKET.ID of one of the dealer's basket lines
    Invoice,            // FATURA.ID of one of the dealer's invoices
    OrderLockResource,  // orderLockResource() of the dealer
};

struct Bound {
    QString name; // bare: a statement's marker, a procedure's parameter without '@'
    Binding binding;
};

struct Statement {
    Id id;
    QString name;           // for logs and messages: "login.customer"
    bool procedure = false; // called by name (RPC)
    QString text;           // the statement (pattern.h), or the procedure's name
    Scope scope = Scope::Dealer;
    QList<Bound> bound;
    // A procedure's parameters, declared as data/fielddef.h reads them.
    QString parameters;
};

// A dataset's edits written back to one table by key, as
//   UPDATE <table> SET <field>=:<field>,... WHERE <key>=:KEY__
// with the fields that changed.
struct RowUpdate {
    QString table;
    QString key;
    QStringList fields; // the fields a dealer may change
};

const QList<Statement> &catalogue();
const Statement &statement(Id id);
// The text of an entry; `shape` fills its run-time parts (pattern.h).
QString text(Id id, const Shape &shape = {});
// The row update an entry describes; throws std::invalid_argument for any other entry.
const RowUpdate &rowUpdate(Id id);
// The marker of a row update's key.
inline constexpr QStringView kRowKey = u"KEY__";

// The column of the customer's row (CARI) that holds its password.
inline constexpr QStringView kPasswordColumn = u"OZELALAN1";
// Whether a typed password is the customer's stored one, exactly as stored:
// letter case counts and blanks are not trimmed; NULL is the empty password.
bool passwordMatches(const QString &typed, const QVariant &stored);

// The order numbers the client gives a customer's orders start so: "B2B-1234-".
QString orderNumberPrefix(qint64 customerId);
// The application lock that keeps two submissions of one customer apart.
QString orderLockResource(qint64 customerId);

} // namespace b2b::statements
