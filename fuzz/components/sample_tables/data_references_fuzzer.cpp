// The input is the body of a 'dref' atom. What is accepted must come back when it is written and read again.
#include "components/sample_tables/data_reference_atoms.h"
#include "support/atoms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hvml;
  static_cast<void>(samples::ReadDataInformation({data, size}));

  ByteWriter body;
  {
    const AtomScope list(body, "dref"_cc);
    body.Bytes({data, size});
  }
  const auto references = samples::ReadDataInformation(body.Written());
  if (!references) return 0;

  ByteWriter stored;
  samples::WriteDataInformation(stored, *references);
  const auto again = samples::ReadDataInformation(stored.Written().subspan(kAtomHeaderBytes));
  if (!again || again->size() != references->size()) __builtin_trap();
  return 0;
}
