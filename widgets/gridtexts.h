/*
 * Gathers the grid's fixed Turkish texts as inline functions, one per text, grouped by where they
 * appear: column customisation, the header's filter drop-down, the operators of a condition and of
 * the filter builder, the words that join conditions, the filter builder and the custom filter
 * dialog. Each call returns a QString made with QStringLiteral, whose data is built at compile
 * time rather than converted at each call.
 */
#pragma once

#include <QString>

namespace b2b::widgets {

// Every text the grid and its filter tools show on their own, in one place.
// The dealers work in Turkish only: a text that is not here is not shown.
// The wording (including "Satırları goster" without the Turkish ö) is the
// one the dealers have always seen, so it stays as it is.
namespace GridTexts {

inline QString noData()
{
    // Angle brackets, as in filterEmpty, root and emptyValue, set a placeholder text apart from
    // real values.
    return QStringLiteral("<Gösterilecek kayıt yok>");
}

// Column customisation.
inline QString customization()
{
    return QStringLiteral("Özelleştirme");
}
inline QString columns()
{
    return QStringLiteral("Sütunlar");
}
inline QString customize()
{
    return QStringLiteral("Özelleştir");
}

// Filter drop-down of a column header.
inline QString all()
{
    return QStringLiteral("Hepsi");
}
inline QString custom()
{
    return QStringLiteral("Özel...");
}
inline QString blanks()
{
    return QStringLiteral("(Boş olanlar)");
}
inline QString nonBlanks()
{
    return QStringLiteral("(Boş olmayanlar)");
}

// Operators of a filter condition.
inline QString equals()
{
    // The operators come in pairs, each affirmative text followed by its negated form, as equals
    // is followed by notEquals.
    return QStringLiteral("eşit");
}
inline QString notEquals()
{
    return QStringLiteral("eşit değil");
}
inline QString less()
{
    return QStringLiteral("küçük");
}
inline QString lessOrEqual()
{
    return QStringLiteral("küçük veya eşit");
}
inline QString greater()
{
    return QStringLiteral("büyük");
}
inline QString greaterOrEqual()
{
    return QStringLiteral("büyük veya eşit");
}
inline QString like()
{
    return QStringLiteral("içerir");
}
inline QString notLike()
{
    return QStringLiteral("içermez");
}
inline QString between()
{
    return QStringLiteral("arasında");
}
inline QString notBetween()
{
    return QStringLiteral("arasında değil");
}
inline QString isBlank()
{
    return QStringLiteral("boşluk");
}
inline QString isNotBlank()
{
    return QStringLiteral("boşluk değil");
}
inline QString beginsWith()
{
    return QStringLiteral("ile başlayan");
}
inline QString notBeginsWith()
{
    return QStringLiteral("ile başlamayan");
}
inline QString endsWith()
{
    return QStringLiteral("ile biten");
}
inline QString notEndsWith()
{
    return QStringLiteral("ile bitmeyen");
}
inline QString contains()
{
    return QStringLiteral("içeren");
}
inline QString notContains()
{
    return QStringLiteral("içermeyen");
}

// Operators of the filter builder only.
inline QString in()
{
    return QStringLiteral("içinde olan");
}
inline QString notIn()
{
    return QStringLiteral("içinde olmayan");
}
inline QString yesterday()
{
    // The period texts name ranges counted from the date GridFilterProxy gets from setToday, or
    // else the computer's date.
    return QStringLiteral("dün");
}
inline QString today()
{
    return QStringLiteral("bugün");
}
inline QString tomorrow()
{
    return QStringLiteral("yarın");
}
inline QString lastWeek()
{
    return QStringLiteral("geçen hafta");
}
inline QString lastMonth()
{
    return QStringLiteral("geçen ay");
}
inline QString lastYear()
{
    return QStringLiteral("geçen sene");
}
inline QString thisWeek()
{
    return QStringLiteral("bu hafta");
}
inline QString thisMonth()
{
    return QStringLiteral("bu ay");
}
inline QString thisYear()
{
    return QStringLiteral("bu sene");
}
inline QString nextWeek()
{
    return QStringLiteral("gelecek hafta");
}
inline QString nextMonth()
{
    return QStringLiteral("gelecek ay");
}
inline QString nextYear()
{
    return QStringLiteral("gelecek sene");
}

// Joins the two values of "arasında".
inline QString andWord()
{
    return QStringLiteral("ve");
}

// Joining conditions in the grid's filter box.
inline QString boxAnd()
{
    // boxAnd also joins the parts of GridFilterProxy::filterDescription, with a space on each
    // side.
    return QStringLiteral("VE");
}
inline QString boxOr()
{
    return QStringLiteral("VEYA");
}
inline QString boxNotAnd()
{
    return QStringLiteral("VE DEĞİL");
}
inline QString boxNotOr()
{
    return QStringLiteral("VEYA DEĞİL");
}
inline QString clearAll()
{
    // The & marks the letter Qt underlines and uses as the Alt shortcut, here T; the & itself is
    // not shown.
    return QStringLiteral("Hepsini &temizle");
}
inline QString filterEmpty()
{
    return QStringLiteral("<Filtre boş>");
}
inline QString filter()
{
    return QStringLiteral("Filtre");
}

// The filter builder.
inline QString filterBuilder()
{
    return QStringLiteral("Filtre hazırlayıcı");
}
inline QString addCondition()
{
    // The marked letters of the builder's texts are K, G, S, F, A and U, each different from the
    // others.
    return QStringLiteral("&Koşul ekle");
}
inline QString addGroup()
{
    return QStringLiteral("&Grup ekle");
}
inline QString removeRow()
{
    return QStringLiteral("&Satır kaldır");
}
inline QString pressToAddCondition()
{
    return QStringLiteral("yeni koşul eklemek için tuşa basın");
}
inline QString appliesToConditions()
{
    return QStringLiteral("aşağıdaki koşulları uygulayın");
}
inline QString root()
{
    return QStringLiteral("<kök>");
}
inline QString emptyValue()
{
    return QStringLiteral("<boş>");
}
inline QString untitledFilter()
{
    // The default file name carries the .flt extension of the filterFiles pattern, so a file saved
    // under it matches that pattern.
    return QStringLiteral("isimsiz.flt");
}
inline QString openFilter()
{
    return QStringLiteral("Filtre aç");
}
inline QString saveFilter()
{
    return QStringLiteral("Geçerli filtreyi kaydet");
}
inline QString saveAs()
{
    return QStringLiteral("&Farklı kaydet");
}
inline QString open()
{
    return QStringLiteral("&Aç...");
}
inline QString apply()
{
    return QStringLiteral("&Uygula");
}
inline QString cannotReadFilter()
{
    return QStringLiteral("Kaynaktan filtrelenemiyor");
}
inline QString filterFiles()
{
    // Written in the Qt file dialog's name-filter form: a description followed by the wildcard in
    // parentheses.
    return QStringLiteral("Filtreler (*.flt)");
}

// The custom filter dialog.
inline QString customFilter()
{
    return QStringLiteral("Özel filtre");
}
inline QString showRowsWhere()
{
    return QStringLiteral("Satırları goster");
}
inline QString dialogAnd()
{
    // The same words as boxAnd and boxOr, kept apart so that the dialog's wording can change
    // without changing the filter box's.
    return QStringLiteral("VE");
}
inline QString dialogOr()
{
    return QStringLiteral("VEYA");
}
inline QString use()
{
    return QStringLiteral("Kullan");
}
inline QString anySingleCharacter()
{
    return QStringLiteral("tek karakteri temsil etmek için");
}
inline QString anySeriesOfCharacters()
{
    return QStringLiteral("peş peşe karakterleri temsil etmek için");
}
inline QString invalidValue()
{
    return QStringLiteral("Geçersiz değer");
}
inline QString ok()
{
    return QStringLiteral("Tamam");
}
inline QString cancel()
{
    return QStringLiteral("İptal");
}

} // namespace GridTexts

} // namespace b2b::widgets
