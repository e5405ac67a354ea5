/*
 * Shows the program's dialogs as modal Qt widgets: a message box, a yes/no question, a text prompt
 * and open and save file dialogs. Each dialog lives on the stack and runs through exec, parented
 * to the active window. Messages and questions pass their text through MessageBoxText, which
 * shortens a long text and puts the whole of it behind the details button. Input and file dialogs
 * return nothing when cancelled.
 */
#include "widgets/widgetdialogservice.h"

#include "widgets/messageboxtext.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace b2b::widgets {

using dialogs::MessageIcon;

namespace {

QWidget *dialogParent()
{
    // With no active window this is null, and the dialog is shown as a top-level window.
    return QApplication::activeWindow();
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    // Error maps to Qt's Critical icon; each other value has the Qt icon of the same meaning.
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    }
    // A value outside the enum gets no icon.
    return QMessageBox::NoIcon;
}

// A box's text of any length: taken as it is (a server's "<" is no
// markup), and a long one fitted to the screen (see MessageBoxText).
void setBoxText(QMessageBox &box, const QString &text)
{
    // Details are set only when the text was shortened, so a short message has no details button.
    const MessageBoxText fitted = MessageBoxText::of(text);
    box.setTextFormat(Qt::PlainText);
    box.setText(fitted.shown);
    if (!fitted.details.isEmpty())
        box.setDetailedText(fitted.details);
}

// Qt's own file dialog, so that its labels can be given in Turkish.
std::optional<QString> runFileDialog(QFileDialog::AcceptMode mode, const QString &caption,
                                     const QString &filter, const QString &suggestedName)
{
    // An empty directory leaves the starting folder to the dialog.
    QFileDialog dialog(dialogParent(), caption, {}, filter);
    // A native dialog would not take the labels set below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // Opening needs an existing file; saving accepts a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Konum:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dosya adı:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dosya türü:"));
    dialog.setLabelText(QFileDialog::Accept, mode == QFileDialog::AcceptOpen
                                                 ? QStringLiteral("Aç")
                                                 : QStringLiteral("Kaydet"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("İptal"));
    // An empty name leaves the name field empty.
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    // A cancel, or an accept with no file, gives nothing; otherwise the first selected file is
    // returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

void WidgetDialogService::message(const QString &title, const QString &text, MessageIcon icon)
{
    // NoButton leaves only the Turkish buttons added below.
    QMessageBox box(boxIcon(icon), title, {}, QMessageBox::NoButton, dialogParent());
    setBoxText(box, text);
    box.addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole);
    box.exec();
}

bool WidgetDialogService::ask(const QString &title, const QString &text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), title, {}, QMessageBox::NoButton, dialogParent());
    setBoxText(box, text);
    QPushButton *yes = box.addButton(QStringLiteral("Evet"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Hayır"), QMessageBox::NoRole);
    // Enter picks yes and Escape picks no. The result is true only when yes was clicked.
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

std::optional<QString> WidgetDialogService::input(const QString &caption, const QString &prompt,
                                                  const QString &defaultText)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("Tamam"));
    dialog.setCancelButtonText(QStringLiteral("İptal"));
    // An accepted empty text comes back as an empty string, unlike a cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> WidgetDialogService::openFile(const QString &caption, const QString &filter)
{
    // Opening has no suggested name.
    return runFileDialog(QFileDialog::AcceptOpen, caption, filter, {});
}

std::optional<QString> WidgetDialogService::saveFile(const QString &caption, const QString &filter,
                                                     const QString &suggestedName)
{
    return runFileDialog(QFileDialog::AcceptSave, caption, filter, suggestedName);
}

} // namespace b2b::widgets
