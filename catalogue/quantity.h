#pragma once

#include <QString>
#include <optional>

namespace b2b::catalogue {

// The message for every quantity that cannot be ordered.
inline constexpr char16_t kInvalidQuantityMessage[] =
    u"Lütfen Miktar Alanına Sayısal Değer Yazınız";

// The detail viewer's quantity box holds whole numbers up to this.
inline constexpr int kViewerQuantityLimit = 999999;

// What the viewer's quantity box says while it holds a decimal separator,
// and why an add with one is refused.
inline constexpr char16_t kWholeNumberMessage[] = u"Sipariş miktarı tam sayı olmalıdır.";

// A typed quantity: leading blanks, an optional sign, digits, optionally a
// point and digits, optionally an exponent, and nothing else. A number
// that is not finite ("1e400") or not above zero ("0", "-0", "-3") orders
// nothing and is refused too: a basket line of -3 parts is nonsense.
std::optional<double> parseQuantity(const QString &text);

// Whether a text holds a decimal separator, a point or a comma.
bool hasDecimalSeparator(const QString &text);

// A text of the viewer's whole-number box: the quantity, or the message
// that refuses it. The box must never order another number than the one
// typed: a decimal separator ("1,5", "1.5") is refused as such rather than
// taken for a thousands separator, and a number above the box's limit is
// refused rather than cut down to it. Anything else reads as
// parseQuantity reads it.
struct BoxQuantity {
    std::optional<double> quantity;
    QString refusal; // set when there is no quantity
};
BoxQuantity readBoxQuantity(const QString &text);

// Whether a basket line of `quantity` at `unitPrice` can be stored: the
// quantity and the amount both fit the basket's decimal(18,6) columns.
// A number beyond them is as unorderable as letters.
bool fitsBasketLine(double quantity, double unitPrice);

// A price rounded to two decimals: price × 100 to the nearest whole number,
// an exact half to the even one, worked out in extended precision.
double roundPrice(double price);

} // namespace b2b::catalogue
