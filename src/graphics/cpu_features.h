#pragma once

namespace twd3 {

// Whether the wide pixel loops may run (checked once; x86-64 with AVX2 only).
bool CpuHasAvx2();
// Whether byte-table lookups across 64-byte registers may run (AVX-512 with VBMI).
bool CpuHasAvx512Vbmi();

}  // namespace twd3
