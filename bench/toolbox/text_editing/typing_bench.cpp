// Typing into the middle of a long text, beside typing into a short one.
#include <string>

#include "harness/stopwatch.h"
#include "hvml/library.h"
#include "hvml/offscreen.h"
#include "hvml/text_editing.h"

namespace hvml {
namespace {

// Times a key typed at the middle of an active edit record with automatic scrolling on, for two
// text lengths, and reports how they compare. The media layer and a current offscreen world are
// set up before a record is made.
constexpr Rect kView = {0, 0, 200, 400};

double SecondsPerKey(size_t length) {
  constexpr int kRuns = 5;
  std::string text;
  while (text.size() < length) text += "several words ";
  const EditHandle edit = MakeEditRecord(&kView, &kView);
  ReplaceEditText(text.data(), length, edit);
  ActivateEditRecord(edit);
  ChangeEditAutoView(true, edit);
  SelectEditRange(length / 2, length / 2, edit);
  ScrollSelectionIntoEditView(edit);
  // The backspace takes the x out again, so every run starts from the same length; a run is two
  // keys, hence the halving below.
  const double seconds = SecondsPerRun(kRuns, [&] {
    EditRecordKey('x', edit);
    EditRecordKey(kBackspaceKey, edit);
  });
  DestroyEditRecord(edit);
  return seconds / 2;
}

}  // namespace
}  // namespace hvml

int main() {
  using namespace hvml;
  OffscreenWorld world;
  if (Failed(InitializeMediaLayer(0))) return 1;
  if (Failed(MakeOffscreenWorld(&world, PixelFormat::kBgra, &kView, nullptr, nullptr, 0))) return 1;
  SetCurrentWorld(world, nullptr);
  ReportRatio("A key in 30,000 bytes of text", SecondsPerKey(30'000), "one in 1,000", SecondsPerKey(1'000), 1.4);
  TerminateMediaLayer();
}
