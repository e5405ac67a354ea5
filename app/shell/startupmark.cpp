#include "app/shell/startupmark.h"

#include <QEvent>
#include <QFile>
#include <QWidget>
#include <ctime>
#include <unistd.h>

namespace b2b::shell {

namespace {

qint64 nanoseconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

class StartupMark : public QObject {
public:
    StartupMark(QWidget &window, QString file)
        : QObject(&window)
        , m_file(std::move(file))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The first paint is followed by the flush to the display in the
        // same pass; the mark is taken once that pass is over.
        if (event->type() == QEvent::Paint && !m_due) {
            m_due = true;
            QMetaObject::invokeMethod(this, &StartupMark::write, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void write()
    {
        const qint64 wall = nanoseconds(CLOCK_MONOTONIC);
        const qint64 processor = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
        QFile mark(m_file);
        if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
            mark.write(QByteArray::number(wall) + ' ' + QByteArray::number(processor) + '\n');
        mark.close();
        // Nothing after the mark is measured: no clean-up is waited for.
        _exit(0);
    }

    QString m_file;
    bool m_due = false;
};

} // namespace

void markStartupWhenShown(QWidget &window)
{
    const QString file = qEnvironmentVariable("B2B_STARTUP_MARK");
    if (!file.isEmpty())
        new StartupMark(window, file);
}

} // namespace b2b::shell
