#pragma once

namespace b2b::widgets {

// Makes every label and grid footer tell a screen reader what it shows.
// A label given an accessible name ("Durum" on the statement's status
// bar) is otherwise read by that name alone, and its value ("Yıl içindeki
// toplam fatura tutarı : 3634,50") never reaches the dealer; the grid's
// footer is painted and has no text at all. With this, such a widget keeps
// its name and gives its value as its description (a description set by
// hand wins); a label without a name is read by its text as before, and a
// label still names the field it is the buddy of.
//
// Called once when the program starts, after the QApplication exists;
// calling it again changes nothing.
void installAccessibleValues();

} // namespace b2b::widgets
