/*
 * Holds the process-wide dialog service pointer and implements the scripted test service. The
 * pointer is not owned, and dialogs() aborts with qFatal when none is installed. The scripted
 * service keeps two lists: answers queued in advance and every request seen. Messages are only
 * recorded. Questions, inputs and file dialogs each consume the front answer through take(), which
 * aborts unless that answer's kind matches the request.
 */
#include "core/dialogs/dialogservice.h"

namespace b2b::dialogs {

namespace {

// Not owned: whoever installs a service keeps it alive, and ScopedDialogService clears the pointer
// when it is destroyed.
DialogService *g_installed = nullptr;

const char *kindName(ScriptedDialogService::Kind kind);

} // namespace

DialogService &dialogs()
{
    if (!g_installed)
        qFatal("A dialog was requested before any dialog service was installed");
    return *g_installed;
}

void setDialogService(DialogService *service)
{
    g_installed = service;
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
    // Reached only for a value outside the enumerators, which a cast could produce.
    return "dialog";
}

} // namespace

void ScriptedDialogService::answerQuestion(bool yes)
{
    m_answers.append({Kind::Question, yes});
}

void ScriptedDialogService::answerInput(std::optional<QString> text)
{
    // An empty optional is stored as an invalid QVariant, which input() turns back into no value,
    // meaning a cancelled box.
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

QVariant ScriptedDialogService::take(const Request &request)
{
    m_requests.append(request);
    // Answers are used strictly in queue order. A queued answer of another kind is not skipped; it
    // stops the program.
    if (m_answers.isEmpty() || m_answers.constFirst().kind != request.kind) {
        qFatal("ScriptedDialogService: unscripted %s \"%s\" (title \"%s\")%s",
               kindName(request.kind), qUtf8Printable(request.text), qUtf8Printable(request.title),
               m_answers.isEmpty() ? "" : "; a different kind of answer was queued next");
    }
    return m_answers.takeFirst().value;
}

void ScriptedDialogService::message(const QString &title, const QString &text, MessageIcon icon)
{
    // Messages need no answer, so they are only recorded and leave the answer queue untouched.
    m_requests.append({Kind::Message, title, text, icon});
}

bool ScriptedDialogService::ask(const QString &title, const QString &text, MessageIcon icon)
{
    return take({Kind::Question, title, text, icon}).toBool();
}

std::optional<QString> ScriptedDialogService::input(const QString &caption, const QString &prompt,
                                                    const QString &defaultText)
{
    const QVariant answer = take({Kind::Input, caption, prompt, MessageIcon::None});
    // An invalid value means the script queued a cancel.
    return answer.isValid() ? std::optional(answer.toString()) : std::nullopt;
}

std::optional<QString> ScriptedDialogService::openFile(const QString &caption,
                                                       const QString &filter)
{
    const QVariant answer = take({Kind::OpenFile, caption, filter, MessageIcon::None});
    return answer.isValid() ? std::optional(answer.toString()) : std::nullopt;
}

std::optional<QString> ScriptedDialogService::saveFile(const QString &caption,
                                                       const QString &filter,
                                                       const QString &suggestedName)
{
    const QVariant answer =
        take({Kind::SaveFile, caption, filter, MessageIcon::None, suggestedName});
    return answer.isValid() ? std::optional(answer.toString()) : std::nullopt;
}

} // namespace b2b::dialogs
