#pragma once

namespace twd3 {

// Whether the wide pixel loops may run (checked once; x86-64 with AVX2 only).
bool CpuHasAvx2();

}  // namespace twd3
