/*
 * Writes the start-up benchmark's mark file after the window's first paint and then ends the
 * process. The line holds wall, processor and main-thread clock readings, separated by spaces and
 * ended by a newline.
 */
#include "app/shell/startupmark.h"

#include "app/shell/firstpaint.h"
#include "platform/processclocks.h"

#include <QFile>
#include <QWidget>

namespace b2b::shell {

namespace {

void writeMark(const QString &file)
{
    const platform::ProcessClocks clocks = platform::readProcessClocks();
    QFile mark(file);
    // A file that cannot be opened gets no mark, but the process still ends below.
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        mark.write(QByteArray::number(clocks.wall) + ' ' + QByteArray::number(clocks.processor)
                   + ' ' + QByteArray::number(clocks.thread) + '\n');
    mark.close();
    // Nothing after the mark is measured: no clean-up is waited for.
    platform::exitAtOnce(0);
}

} // namespace

void markStartupWhenShown(QWidget &window)
{
    const QString file = qEnvironmentVariable("B2B_STARTUP_MARK");
    // With the variable unset or empty, nothing is scheduled.
    if (!file.isEmpty())
        afterFirstPaint(window, [file] { writeMark(file); });
}

} // namespace b2b::shell
