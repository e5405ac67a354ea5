#pragma once
// Compares a report's text with the one kept beside its test. A text that
// differs is written beside the test program as <name>.actual, to look at
// or to take as the new kept text.

#include <QCoreApplication>
#include <QFile>
#include <QTest>

namespace b2b::testing {

// The text kept in that file; empty when it cannot be read.
inline QString keptText(const QString &keptPath)
{
    QFile kept(keptPath);
    if (!kept.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(kept.readAll());
}

// Writes the text that differs beside the test program as <name>.actual.
inline void writeActual(const QString &name, const QString &actual)
{
    QFile failed(QCoreApplication::applicationDirPath() + u'/' + name + u".actual");
    if (failed.open(QIODevice::WriteOnly))
        failed.write(actual.toUtf8());
    qWarning("%s differs from the kept text; written to %s", qPrintable(name),
             qPrintable(failed.fileName()));
}

} // namespace b2b::testing

// QCOMPAREs the text with golden/<name>, keeping it as <name>.actual when
// they differ.
#define B2B_COMPARE_KEPT(actual, name)                                                             \
    do {                                                                                           \
        const QString b2bActual = (actual);                                                        \
        const QString b2bExpected =                                                                \
            b2b::testing::keptText(QFINDTESTDATA(QStringLiteral("golden/") + (name)));             \
        if (b2bActual != b2bExpected)                                                              \
            b2b::testing::writeActual((name), b2bActual);                                          \
        QCOMPARE(b2bActual, b2bExpected);                                                          \
    } while (false)
