#pragma once

#include <QString>
#include <cstdint>

namespace b2b::platform {

// The processor identifier a terminal is known by: the signature and feature
// words of CPUID leaf 1, written the way Windows reports a processor's
// "ProcessorId" (feature word EDX, then signature EAX, 16 upper-case hex
// digits), so that terminals recorded by earlier installations match.
QString formatProcessorId(std::uint32_t edx, std::uint32_t eax);

// This machine's identifier; empty where the processor has no CPUID
// instruction (a non-x86 machine), so callers can refuse clearly instead of
// recording a terminal under a made-up identity.
QString processorId();

} // namespace b2b::platform
