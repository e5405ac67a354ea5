#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>

namespace b2b::platform {

// The processor identifier a terminal is known by: the signature and feature
// words of CPUID leaf 1, written the way Windows reports a processor's
// "ProcessorId" (feature word EDX, then signature EAX, 16 upper-case hex
// digits), so that terminals recorded by earlier installations match.
QString formatProcessorId(std::uint32_t edx, std::uint32_t eax);

// The CPUID reading of this machine; empty where the processor has no CPUID
// instruction (every machine that is not x86).
QString cpuidProcessorId();

// This machine's own stable identifier as the system keeps it (the contents
// of /etc/machine-id on Linux, the machine GUID on Windows); empty where the
// system keeps none.
QByteArray systemMachineId();

// A machine identifier in the processor identifier's form (16 upper-case hex
// digits), for machines without a CPUID reading. The system's identifier is
// not shown as it is: it is meant to stay private to the machine, so an
// application-specific keyed hash of it is used, the same at every start.
// Empty for an empty identifier.
QString machineTerminalId(QByteArrayView machineId);

// Where a terminal's identifier comes from; tests stand in for the machine.
struct TerminalIdSources {
    std::function<QString()> cpuid = &cpuidProcessorId;
    std::function<QByteArray()> machineId = &systemMachineId;
};

// The identifier the terminal is recorded and registered with: the CPUID
// reading where there is one (exactly as earlier installations recorded
// it), else the machine identifier in the same form; empty only when the
// machine has neither.
QString terminalId(const TerminalIdSources &sources);

// This machine's terminal identifier.
QString processorId();

} // namespace b2b::platform
