#include "app/shell/startupmark.h"

#include "app/shell/firstpaint.h"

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

void writeMark(const QString &file)
{
    const qint64 wall = nanoseconds(CLOCK_MONOTONIC);
    const qint64 processor = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    const qint64 mainThread = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    QFile mark(file);
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        mark.write(QByteArray::number(wall) + ' ' + QByteArray::number(processor) + ' '
                   + QByteArray::number(mainThread) + '\n');
    mark.close();
    // Nothing after the mark is measured: no clean-up is waited for.
    _exit(0);
}

} // namespace

void markStartupWhenShown(QWidget &window)
{
    const QString file = qEnvironmentVariable("B2B_STARTUP_MARK");
    if (!file.isEmpty())
        afterFirstPaint(window, [file] { writeMark(file); });
}

} // namespace b2b::shell
