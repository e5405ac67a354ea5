#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace b2b::catalogue {

// The message for every quantity that cannot be ordered.
inline constexpr char16_t kInvalidQuantityMessage[] =
    u"Lütfen Miktar Alanına Sayısal Değer Yazınız";

// The most one line orders, wherever the quantity is typed: the detail
// viewer's box, the basket's "Miktar", the basket panel's input box and a
// quick order list.
inline constexpr int kQuantityLimit = 999999;

// The decimals the ERP keeps of an order line's quantity (SIP_HAR.MIKTAR is
// decimal(18,3)): a quantity is what it is at this scale.
inline constexpr int kQuantityScale = 3;

// What the viewer's quantity box says while it holds a fraction, and why an
// add with one is refused.
inline constexpr char16_t kWholeNumberMessage[] = u"Sipariş miktarı tam sayı olmalıdır.";

enum class QuantityFault {
    None,
    Unreadable,   // not a number written the Turkish way
    NotAboveZero, // negative, or 0 at the ERP's scale ("0,0001")
    AboveLimit,   // more than kQuantityLimit
};

struct QuantityReading {
    std::optional<double> quantity; // set when there is no fault
    QuantityFault fault = QuantityFault::Unreadable;
    bool whole = false; // the text has no fraction other than zeros ("2", "2,00")
};

// The one reading of a quantity typed or pasted by a dealer, everywhere a
// quantity is typed. Blanks around it are passed over; an optional sign;
// then digits, with points between thousands in groups of three ("1.500" is
// fifteen hundred, "12.345.678" is above the limit), and a decimal comma
// ("2,5"). A point that does not group thousands ("1.5", "1.50", "0.500",
// "1.5000") is refused rather than taken for a decimal point: the dealer
// may have meant either, and a basket line of 1,5 where 1500 was meant is
// worse than a message. No exponents. The quantity is rounded to the ERP's
// scale, half away from zero as the ERP rounds it, so that the basket holds
// what the order will.
QuantityReading readQuantity(QStringView text);

// Whether a quantity is above zero at the ERP's scale: an order line of
// less is stored as 0.
bool isOrderable(double quantity);

// "Sipariş miktarı en fazla 999.999 olabilir."
QString quantityLimitMessage();

// The catalogue's message for a quantity that cannot be ordered: the limit
// for one above it, kInvalidQuantityMessage for the rest.
QString quantityRefusal(QuantityFault fault);

// A text of the viewer's whole-number box: the quantity, or the message
// that refuses it. The box must never order another number than the one
// typed: a fraction ("1,5") is refused as such, and a number above the
// limit is refused rather than cut down to it.
struct BoxQuantity {
    std::optional<double> quantity;
    QString refusal; // set when there is no quantity
};
BoxQuantity readBoxQuantity(QStringView text);

// Whether a text reads as a quantity with a fraction, which the viewer's
// box refuses; the box says so while it holds one.
bool readsAsFraction(QStringView text);

// Whether a basket line of `quantity` at `unitPrice` can be stored: the
// quantity and the amount both fit the basket's decimal(18,6) columns.
// A number beyond them is as unorderable as letters.
bool fitsBasketLine(double quantity, double unitPrice);

// A price rounded to two decimals: price × 100 to the nearest whole number,
// an exact half to the even one, worked out in extended precision.
double roundPrice(double price);

} // namespace b2b::catalogue
