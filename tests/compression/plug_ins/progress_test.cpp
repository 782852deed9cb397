// The standard progress, which a progress component shows.
#include "harness/host.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/components.h"
#include "hvml/compressed_images.h"
#include "hvml/progress_components.h"

namespace hvml {
namespace {

/// Writes down what it is told, and asks to stop past the middle.
struct Display {
  // Static, as are the three calls that write to it, so the diary can be read after the instance
  // is gone.
  static inline std::string diary;
  // Shows when the component itself is opened and closed, apart from the display's own open and
  // close.
  static inline int instances = 0;

  Display() { ++instances; }
  ~Display() { --instances; }

  static Error Open() {
    diary += 'o';
    return Error::kNone;
  }
  static Error Update(Fixed fraction, Flag* cancel) {
    diary += 'u';
    // Exactly half does not cancel. The flag is set but not cleared, and the call still succeeds,
    // so the request to stop travels in the flag alone.
    if (fraction > kFixedOne / 2) *cancel = true;
    return Error::kNone;
  }
  static Error Close() {
    diary += 'c';
    return Error::kNone;
  }

  static constexpr ComponentRow<Display> kRows[] = {
      Serves<ComponentOpen, OpenStorage<Display>>,
      Serves<ComponentClose, CloseStorage<Display>>,
      Serves<progress_display::ProgressOpen, Display::Open>,
      Serves<progress_display::ProgressUpdate, Display::Update>,
      Serves<progress_display::ProgressClose, Display::Close>,
  };
};

TEST_CASE_FIXTURE(Started, "the standard progress reports to a progress component, which can cancel") {
  // The record points to itself as a recognisable value, to show that failing to find a component
  // changes neither field.
  ProgressRecord record = {nullptr, &record};
  CHECK(OpenProgressComponent(&record) == nullptr);
  CHECK((record.routine == nullptr && record.refCon == &record));

  const ComponentKey key = {kProgressComponentType, "test"_cc, "test"_cc};
  RegisterComponentEntry(&key, ComponentTable<Display::kRows>::Dispatch, 0, nullptr, nullptr, nullptr);
  REQUIRE(OpenProgressComponent(&record) == &record);
  CHECK(Display::instances == 1);

  // Calls through the record as a compressor would, passing back the refCon that
  // OpenProgressComponent stored.
  const auto tell = [&](ProgressMessage message, Fixed fraction) {
    return record.routine(message, fraction, record.refCon);
  };
  CHECK(tell(ProgressMessage::kOpen, 0) == Error::kNone);
  CHECK(tell(ProgressMessage::kUpdate, kFixedOne / 4) == Error::kNone);
  // Three quarters is past the middle, so the display sets its flag, which reaches the caller as
  // kCodecAborted.
  CHECK(tell(ProgressMessage::kUpdate, kFixedOne * 3 / 4) == Error::kCodecAborted);
  // An unknown message is accepted and not passed on: the diary has no letter for it.
  CHECK(tell(static_cast<ProgressMessage>(7), 0) == Error::kNone);
  // Closing works after a cancel too, and also closes the component, which brings the instances
  // back to 0.
  CHECK(tell(ProgressMessage::kClose, 0) == Error::kNone);
  CHECK(Display::diary == "ouuc");
  CHECK(Display::instances == 0);
  CHECK(DefaultProgressProc(ProgressMessage::kOpen, 0, nullptr) == Error::kNone);
}

}  // namespace
}  // namespace hvml
