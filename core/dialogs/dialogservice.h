#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class QWidget;

namespace b2b::dialogs {

enum class MessageIcon { None, Information, Question, Warning, Error };

// Every message box, question, input box and file dialog of the program goes
// through this interface, so screens stay testable without a person
// clicking: tests install a scripted service, the program the widget one.
class DialogService {
public:
    virtual ~DialogService() = default;

    // A plain message box with an "OK" button.
    virtual void message(const QString &title, const QString &text,
                         MessageIcon icon = MessageIcon::None) = 0;
    // A Yes/No message box; true for Yes.
    virtual bool ask(const QString &title, const QString &text, MessageIcon icon) = 0;
    // An input box; no value when the user cancels.
    virtual std::optional<QString> input(const QString &caption, const QString &prompt,
                                         const QString &defaultText = {}) = 0;
    // File dialogs; `filter` as in "Excel (*.xls)". No value when cancelled.
    virtual std::optional<QString> openFile(const QString &caption, const QString &filter) = 0;
    virtual std::optional<QString> saveFile(const QString &caption, const QString &filter,
                                            const QString &suggestedName = {}) = 0;
};

// The service in force. The program installs the widget one at start;
// a request with none installed stops the program with its description,
// since nobody could answer it.
DialogService &dialogs();
// Installs a service the caller keeps alive; nullptr removes it.
void setDialogService(DialogService *service);

// For tests: answers come from a queue written in advance, and every request
// is recorded. A request without a matching queued answer stops the test
// program at once with a description of the request, so an unexpected
// question can never pass unnoticed.
class ScriptedDialogService final : public DialogService {
public:
    enum class Kind { Message, Question, Input, OpenFile, SaveFile };

    struct Request {
        Kind kind;
        QString title; // the caption of the box or dialog
        QString text;  // the message, question or prompt
        MessageIcon icon = MessageIcon::None;
        QString suggestedName{}; // the name a save dialog offered
    };

    // Queue the next answers, in the order the requests will come.
    void answerQuestion(bool yes);
    void answerInput(std::optional<QString> text);
    void answerOpenFile(std::optional<QString> path);
    void answerSaveFile(std::optional<QString> path);

    QList<Request> requests() const { return m_requests; }
    // The texts of the message boxes shown (not questions), in order.
    QStringList messages() const;
    bool allAnswersUsed() const { return m_answers.isEmpty(); }
    void clear();

    void message(const QString &title, const QString &text, MessageIcon icon) override;
    bool ask(const QString &title, const QString &text, MessageIcon icon) override;
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &defaultText) override;
    std::optional<QString> openFile(const QString &caption, const QString &filter) override;
    std::optional<QString> saveFile(const QString &caption, const QString &filter,
                                    const QString &suggestedName) override;

private:
    struct Answer {
        Kind kind;
        QVariant value; // bool for questions, QString or invalid (cancelled) otherwise
    };

    QVariant take(const Request &request);

    QList<Answer> m_answers;
    QList<Request> m_requests;
};

// Installs a service for the lifetime of the guard (tests).
class ScopedDialogService {
public:
    explicit ScopedDialogService(DialogService &service) { setDialogService(&service); }
    ~ScopedDialogService() { setDialogService(nullptr); }
    ScopedDialogService(const ScopedDialogService &) = delete;
    ScopedDialogService &operator=(const ScopedDialogService &) = delete;
};

} // namespace b2b::dialogs
