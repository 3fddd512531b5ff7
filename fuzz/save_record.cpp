// The slot-file reader on any bytes: it never crashes, and whatever it accepts writes back to a
// text that reads as the same record.
#include "save/save_record.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  twd3::RecordParse parsed = twd3::ParseSaveRecord(text, 100000);
  if (!parsed.record) return 0;
  std::string written;
  if (!twd3::FormatSaveRecord(*parsed.record, written)) std::abort();
  twd3::RecordParse again = twd3::ParseSaveRecord(twd3::ToCrLf(written), 100000);
  if (!again.record || !(*again.record == *parsed.record)) std::abort();
  return 0;
}
