#pragma once

#include <QString>
#include <optional>

namespace b2b::catalogue {

// The message for every quantity that cannot be ordered.
inline constexpr char16_t kInvalidQuantityMessage[] =
    u"Lütfen Miktar Alanına Sayısal Değer Yazınız";

// A typed quantity: leading blanks, an optional sign, digits, optionally a
// point and digits, optionally an exponent, and nothing else. A number
// that is not finite ("1e400") or not above zero ("0", "-0", "-3") orders
// nothing and is refused too: a basket line of -3 parts is nonsense.
std::optional<double> parseQuantity(const QString &text);

// A price rounded to two decimals: price × 100 to the nearest whole number,
// an exact half to the even one, worked out in extended precision.
double roundPrice(double price);

} // namespace b2b::catalogue
