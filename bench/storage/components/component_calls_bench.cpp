// A component call must cost the same however many components there are, and allocate nothing.
#include "harness/stopwatch.h"
#include "hvml/component_table.h"
#include "hvml/components.h"
#include "hvml/library.h"
#include "hvml/memory.h"

namespace hvml {
namespace {

constexpr int kCallsPerBatch = 100'000;

constexpr ComponentCall<1, int32_t(int32_t a, int32_t b)> Add;

struct NoStorage {};
int32_t Sum(int32_t a, int32_t b) { return a + b; }

constexpr ComponentRow<NoStorage> kRows[] = {Answers<ComponentOpen>, Answers<ComponentClose>, Serves<Add, Sum>};

/// Registers and opens that many more components, and times a call of the last.
double SecondsPerCallAfterAdding(int count) {
  static FourCc subtype = 0;
  ComponentInstance instance = ComponentId::kNone;
  for (int i = 0; i < count; ++i) {
    const ComponentKey key = {"bnch"_cc, ++subtype};
    const auto entry = ComponentTable<kRows>::Dispatch;
    instance = OpenInstanceOrZero(RegisterComponentEntry(&key, entry, 0, nullptr, nullptr, nullptr));
  }
  const int32_t freeBytes = GetFreeBytes();
  const double seconds = SecondsPerRun(kCallsPerBatch, [&] { Add(instance, 1, 2); });
  if (GetFreeBytes() != freeBytes || Add(instance, 1, 2) != 3) std::abort();
  return seconds;
}

}  // namespace
}  // namespace hvml

int main() {
  using namespace hvml;
  if (Failed(InitializeMediaLayer(0))) return 1;
  const double few = SecondsPerCallAfterAdding(10);
  const double many = SecondsPerCallAfterAdding(990);
  ReportRatio("component call among 1,000 components", many, "among 10", few, 1.1);
  TerminateMediaLayer();
}
