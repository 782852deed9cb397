// The input is its own program: each byte read chooses the next operation.
#include "support/byte_reader.h"
#include "support/byte_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hvml::ByteReader reader({data, size});
  hvml::ByteWriter copy;
  // The step limit ends inputs whose seeks lead back to bytes already run, which would otherwise
  // loop for ever.
  for (int steps = 0; steps < 1000 && !reader.AtEnd(); ++steps) {
    switch (reader.U8() % 5) {
      case 0: copy.Matrix(reader.Matrix()); break;
      case 1: copy.PString(reader.PString()); break;
      case 2: copy.Bytes(reader.Bytes(reader.U64())); break;
      case 3: reader.Seek(reader.U16()); break;
      case 4: reader = reader.Slice(reader.U16()); break;
    }
    // A failed reader must also count as being at its end, or loops that wait only for AtEnd would
    // not stop.
    if (reader.Position() > size || (!reader.Ok() && !reader.AtEnd())) __builtin_trap();
  }
  return 0;
}
