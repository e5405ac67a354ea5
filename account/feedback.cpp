#include "account/feedback.h"

#include "data/connection.h"
#include "data/datamodule.h"
#include "data/statements/catalogue.h"

#include <QTextBoundaryFinder>

namespace b2b::account {

Feedback::Feedback(data::TDM &dm, QObject *parent)
    : QObject(parent)
    , m_dm(dm)
    , m_messages(dm.ByteData, QStringLiteral("OneriSikayet"))
    , m_insert(dm.ByteData, QStringLiteral("OneriSikayetYaz"))
{
    m_messages.setSql(statements::text(statements::Id::Feedback));
    // Typed here so that the answered mark reads as a truth value over
    // either backend, whatever type its driver gives a bit.
    m_messages.setFieldList(data::parseFieldList(
        u"ID identity; CARIID int; USERNAME text(50); TARIHSAAT datetime; BASLIK text(200); "
        u"KONU text(500); CEVAP text(500); ISNEW bool"));
    m_insert.setSql(statements::text(statements::Id::FeedbackInsert));
    m_refresh.setInterval(kRefreshInterval);
    connect(&m_refresh, &QTimer::timeout, this, &Feedback::refreshDue);
}

data::Fetch Feedback::listShown()
{
    m_listOpen = true;
    return read();
}

data::Fetch Feedback::reload()
{
    m_refresh.stop();
    return read();
}

void Feedback::listClosed()
{
    m_listOpen = false;
    m_refresh.stop();
}

void Feedback::showRows(data::Fetched rows)
{
    m_messages.applyFetch(std::move(rows));
    m_refresh.start();
}

void Feedback::pauseRefresh()
{
    m_refresh.stop();
}

void Feedback::resumeRefresh()
{
    m_refresh.start();
}

namespace {

// The characters the dealer sees: an emoji, or a letter with the marks
// written on it, is one however many code units it takes.
qsizetype visibleLength(const QString &text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() > 0)
        ++count;
    return count;
}

// Why a text longer than `maximum` is refused. The column holds `maximum`
// UTF-16 code units and an emoji takes two or more of them, so a text of
// fewer visible characters may not fit either: the dealer is told why.
std::optional<QString> tooLong(const QString &text, int maximum, const QString &name)
{
    const QString refusal =
        QStringLiteral("%1 en fazla %2 karakter olabilir").arg(name).arg(maximum);
    if (visibleLength(text) > maximum)
        return refusal + u'.';
    if (text.size() > maximum)
        return refusal
               + QStringLiteral("; emojiler ve bazı işaretler birden fazla karakter yer kaplar.");
    return std::nullopt;
}

} // namespace

std::optional<QString> Feedback::problemOf(const QString &subject, const QString &text)
{
    // Blanks and empty lines around a text say nothing: a message of blanks
    // is no message.
    const QString typedSubject = subject.trimmed();
    const QString typedText = text.trimmed();
    if (visibleLength(typedSubject) < kMinimumSubject)
        return QStringLiteral("Lütfen konu başlığı belirleyiniz.");
    if (visibleLength(typedText) < kMinimumText)
        return QStringLiteral("Mesajınız en az 20 karakterden oluşmalıdır.");
    if (auto problem = tooLong(typedSubject, kMaximumSubject, QStringLiteral("Konu başlığı")))
        return problem;
    return tooLong(typedText, kMaximumText, QStringLiteral("Mesajınız"));
}

Feedback::Send Feedback::send(const QString &subject, const QString &text, const QDateTime &written)
{
    m_insert.setParam(u"ID", m_dm.Cari.fieldByName(u"ID"));
    m_insert.setParam(u"NM", m_dm.Cari.fieldByName(u"ADI"));
    m_insert.setParam(u"TARIHSAAT", written);
    m_insert.setParam(u"BASLIK", subject.trimmed());
    m_insert.setParam(u"KONU", text.trimmed());
    return {sql::Call::statement(m_insert.sql(), m_insert.params()), m_insert.commandTimeout(),
            read()};
}

data::Fetched Feedback::runSend(const Send &send, data::Connection &session)
{
    session.execute(send.insert.text, send.insert.params, send.insertTimeout);
    return send.read.run(session);
}

data::Fetch Feedback::read()
{
    m_messages.setParam(u"ID", m_dm.Cari.fieldByName(u"ID").toInt());
    m_messages.setParam(u"NM", m_dm.Cari.fieldByName(u"ADI").toString());
    return m_messages.fetchRequest();
}

} // namespace b2b::account
