#include "platform/processorid.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define B2B_HAVE_CPUID
#endif

namespace b2b::platform {

QString formatProcessorId(std::uint32_t edx, std::uint32_t eax)
{
    return QStringLiteral("%1%2")
        .arg(edx, 8, 16, QLatin1Char('0'))
        .arg(eax, 8, 16, QLatin1Char('0'))
        .toUpper();
}

QString processorId()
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

} // namespace b2b::platform
