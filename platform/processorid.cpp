#include "platform/processorid.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QSysInfo>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define B2B_HAVE_CPUID
#endif

namespace b2b::platform {

namespace {

// The message this application signs with the machine's identifier as the
// key: what it records in the ERP cannot be traced back to the machine's
// identifier or matched with what other programs derive from it.
constexpr QByteArrayView kApplicationMessage = "Velora Oto B2B terminal";
constexpr int kIdentifierBytes = 8; // 16 hex digits, as a processor identifier

} // namespace

QString formatProcessorId(std::uint32_t edx, std::uint32_t eax)
{
    return QStringLiteral("%1%2")
        .arg(edx, 8, 16, QLatin1Char('0'))
        .arg(eax, 8, 16, QLatin1Char('0'))
        .toUpper();
}

QString cpuidProcessorId()
{
#ifdef B2B_HAVE_CPUID
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return {};
    return formatProcessorId(edx, eax);
#else
    return {};
#endif
}

QByteArray systemMachineId()
{
    return QSysInfo::machineUniqueId();
}

QString machineTerminalId(QByteArrayView machineId)
{
    const QByteArray trimmed = machineId.toByteArray().trimmed();
    if (trimmed.isEmpty())
        return {};
    const QByteArray digest = QMessageAuthenticationCode::hash(
        kApplicationMessage.toByteArray(), /*key=*/trimmed, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(kIdentifierBytes).toHex()).toUpper();
}

QString terminalId(const TerminalIdSources &sources)
{
    if (QString reading = sources.cpuid(); !reading.isEmpty())
        return reading;
    return machineTerminalId(sources.machineId());
}

QString processorId()
{
    return terminalId({});
}

} // namespace b2b::platform
