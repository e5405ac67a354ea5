/*
 * Provides the two DialogService implementations and the choice between them. WidgetDialogService
 * shows modal Qt boxes with Turkish button labels over the active window. ScriptedDialogService
 * answers from a queue of prepared answers and records every request for later checks. dialogs()
 * returns the service installed by setDialogService, or else a static widget service; installing
 * nullptr goes back to the widgets.
 */
#include "app/dialogs/dialogservice.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace b2b::dialogs {

namespace {

// Not owned here; whoever installs a service must keep it alive until it is replaced or reset.
DialogService *g_installed = nullptr;

QWidget *dialogParent()
{
    // May be null when no window of the application is active; the dialog is then top-level.
    return QApplication::activeWindow();
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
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
    // Reached only for a value outside the enum's named ones.
    return QMessageBox::NoIcon;
}

// Qt's own file dialog, so that its labels can be given in Turkish.
std::optional<QString> runFileDialog(QFileDialog::AcceptMode mode, const QString &caption,
                                     const QString &filter, const QString &suggestedName)
{
    QFileDialog dialog(dialogParent(), caption, {}, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // Opening demands an existing file; saving takes any name, including one that does not exist
    // yet.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Konum:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dosya adı:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dosya türü:"));
    dialog.setLabelText(QFileDialog::Accept, mode == QFileDialog::AcceptOpen
                                                 ? QStringLiteral("Aç")
                                                 : QStringLiteral("Kaydet"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("İptal"));
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    // Cancelling, or accepting with nothing selected, gives no value; otherwise only the first
    // selected path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

DialogService &dialogs()
{
    // Created on the first call even when a service is installed, and kept for the rest of the
    // run.
    static WidgetDialogService widgets;
    return g_installed ? *g_installed : widgets;
}

void setDialogService(DialogService *service)
{
    g_installed = service;
}

void WidgetDialogService::message(const QString &title, const QString &text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::NoButton, dialogParent());
    // One button with AcceptRole; the box's result is not read, so any way of closing it ends the
    // same.
    box.addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole);
    box.exec();
}

bool WidgetDialogService::ask(const QString &title, const QString &text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::NoButton, dialogParent());
    QPushButton *yes = box.addButton(QStringLiteral("Evet"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Hayır"), QMessageBox::NoRole);
    // Yes answers Enter and No answers Escape; only a click on Yes returns true, so closing the
    // box any other way counts as No.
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
    // Cancel gives no value, while an accepted empty text gives an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> WidgetDialogService::openFile(const QString &caption, const QString &filter)
{
    return runFileDialog(QFileDialog::AcceptOpen, caption, filter, {});
}

std::optional<QString> WidgetDialogService::saveFile(const QString &caption, const QString &filter,
                                                     const QString &suggestedName)
{
    return runFileDialog(QFileDialog::AcceptSave, caption, filter, suggestedName);
}

namespace {

const char *kindName(ScriptedDialogService::Kind kind)
{
    switch (kind) {
    case ScriptedDialogService::Kind::Message:
        return "message";
    case ScriptedDialogService::Kind::Question:
        return "question";
    case ScriptedDialogService::Kind::Input:
        return "input box";
    case ScriptedDialogService::Kind::OpenFile:
        return "open-file dialog";
    case ScriptedDialogService::Kind::SaveFile:
        return "save-file dialog";
    }
    return "dialog";
}

} // namespace

void ScriptedDialogService::answerQuestion(bool yes)
{
    // Answers are queued in call order; take() consumes them from the front, one for each
    // question, input or file dialog.
    m_answers.append({Kind::Question, yes});
}

void ScriptedDialogService::answerInput(std::optional<QString> text)
{
    // An invalid QVariant encodes a cancelled box; input() reads it back as no value.
    m_answers.append({Kind::Input, text ? QVariant(*text) : QVariant()});
}

void ScriptedDialogService::answerOpenFile(std::optional<QString> path)
{
    m_answers.append({Kind::OpenFile, path ? QVariant(*path) : QVariant()});
}

void ScriptedDialogService::answerSaveFile(std::optional<QString> path)
{
    m_answers.append({Kind::SaveFile, path ? QVariant(*path) : QVariant()});
}

// Only the message requests are returned, because messages consume no answers and are checked
// afterwards.
QStringList ScriptedDialogService::messages() const
{
    QStringList texts;
    for (const Request &request : m_requests) {
        if (request.kind == Kind::Message)
            texts.append(request.text);
    }
    return texts;
}

void ScriptedDialogService::clear()
{
    m_answers.clear();
    m_requests.clear();
}

// Records the request before checking, so that it is in m_requests even when the check fails. An
// empty queue, or a next answer of another kind, ends the process through qFatal. For example,
// with answers queued as [Question, Input], an input request that comes first fails with the note
// that a different kind was queued next.
QVariant ScriptedDialogService::take(const Request &request)
{
    m_requests.append(request);
    if (m_answers.isEmpty() || m_answers.constFirst().kind != request.kind) {
        qFatal("ScriptedDialogService: unscripted %s \"%s\" (title \"%s\")%s",
               kindName(request.kind), qUtf8Printable(request.text), qUtf8Printable(request.title),
               m_answers.isEmpty() ? "" : "; a different kind of answer was queued next");
    }
    return m_answers.takeFirst().value;
}

void ScriptedDialogService::message(const QString &title, const QString &text, MessageIcon icon)
{
    // Messages need no scripted answer; they are only recorded.
    m_requests.append({Kind::Message, title, text, icon});
}

bool ScriptedDialogService::ask(const QString &title, const QString &text, MessageIcon icon)
{
    return take({Kind::Question, title, text, icon}).toBool();
}

std::optional<QString> ScriptedDialogService::input(const QString &caption, const QString &prompt,
                                                    const QString &defaultText)
{
    // The prompt goes into the request's text field; defaultText is not recorded.
    const QVariant answer = take({Kind::Input, caption, prompt, MessageIcon::None});
    return answer.isValid() ? std::optional(answer.toString()) : std::nullopt;
}

std::optional<QString> ScriptedDialogService::openFile(const QString &caption,
                                                       const QString &filter)
{
    // The filter is recorded in the request's text field.
    const QVariant answer = take({Kind::OpenFile, caption, filter, MessageIcon::None});
    return answer.isValid() ? std::optional(answer.toString()) : std::nullopt;
}

std::optional<QString> ScriptedDialogService::saveFile(const QString &caption,
                                                       const QString &filter,
                                                       const QString &suggestedName)
{
    // The suggested name is not recorded.
    const QVariant answer = take({Kind::SaveFile, caption, filter, MessageIcon::None});
    return answer.isValid() ? std::optional(answer.toString()) : std::nullopt;
}

} // namespace b2b::dialogs
