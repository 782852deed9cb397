#include "hvml/effects.h"

#include <string>

#include "harness/host_window.h"
#include "harness/movies.h"
#include "harness/temp_files.h"
#include "hvml/dialogs.h"
#include "hvml/memory.h"
#include "hvml/menus.h"

namespace hvml {
namespace {

constexpr ParameterDialog kReference = 77;
constexpr Word kHostValue = 0x5EED;
constexpr int16_t kFirstOwnItem = 3;

/// What the stand-in effects were asked, in order.
std::string gLog;
ToolboxWindow gDialog = nullptr;
/// Items that the stand-ins add to their dialog, when a test gives some.
Handle gOwnItems = nullptr;

/// A small effect that takes `kSources` sources; without them its description has no 'srcs', and with kCannotOpen
/// it does not open at all.
constexpr int32_t kNoSources = -1;
constexpr int32_t kCannotOpen = -2;

// The source count is a template argument, so each count is a type of its own with its own
// dispatch table, and the number turns up in its log lines and answers.
template <int32_t kSources>
struct StandInEffect {
  static Error Open(ComponentInstance self) {
    if (kSources == kCannotOpen) return Error::kOutOfMemory;
    return OpenStorage<StandInEffect>(self);
  }

  // The container is made here and handed to the caller through description. Without sources it
  // stays empty, which still counts as success.
  Error Describe(AtomContainer* description) {
    if (const Error error = AtomContainerCreate(description); error != Error::kNone) return error;
    if (kSources == kNoSources) return Error::kNone;
    // A big-endian 32-bit count, so two sources are 00 00 00 02. The cast also lets the negative
    // kinds compile, since a braced list accepts no narrowing of a negative constant.
    const uint8_t sources[] = {0, 0, 0, static_cast<uint8_t>(kSources)};
    return InsertChildAtom(*description, kRootAtom, kEffectSourcesAtom, 1, 0, sizeof sources, sources, nullptr);
  }

  Error OpenDialog(AtomContainer description, AtomContainer, Word hostValue, ToolboxWindow dialog, int16_t firstItem,
                   ParameterDialog* reference) {
    CHECK(CountChildAtoms(description, kRootAtom, kEffectSourcesAtom) == 1);
    CHECK(hostValue == kHostValue);
    gDialog = dialog;
    if (gOwnItems) AppendDialogItems(dialog, gOwnItems, kAppendItemsBelow);
    gLog += "dialog " + std::to_string(kSources) + " from " + std::to_string(firstItem) + "; ";
    *reference = kReference;
    return Error::kNone;
  }

  // Turning every event down leaves it to the dialog's own handling, which is what the click and
  // key tests are about.
  Error NotOurs(const InputEvent*, ParameterDialog reference) {
    CHECK(reference == kReference);
    return Error::kUnsupportedFeature;
  }

  Error Close(ParameterDialog reference) {
    CHECK(reference == kReference);
    gLog += "close; ";
    return Error::kNone;
  }

  // The value is logged as a number, so a small constant and a pointer can both be compared as
  // text.
  Error Act(ParameterDialog, int32_t action, void* value) {
    gLog += "action " + std::to_string(action) + " " + std::to_string(reinterpret_cast<uintptr_t>(value)) + "; ";
    return Error::kNone;
  }

  Error Ask(AtomContainer, Word* value) {
    *value = 100 + kSources;
    return Error::kNone;
  }
};

template <int32_t kSources>
constexpr ComponentRow<StandInEffect<kSources>> kEffectRows[] = {
    Serves<ComponentOpen, StandInEffect<kSources>::Open>,
    Serves<ComponentClose, CloseStorage<StandInEffect<kSources>>>,
    Serves<GetParameterDescription, &StandInEffect<kSources>::Describe>,
    Serves<OpenParameterDialog, &StandInEffect<kSources>::OpenDialog>,
    Serves<IsParameterDialogEvent, &StandInEffect<kSources>::NotOurs>,
    Serves<CloseParameterDialog, &StandInEffect<kSources>::Close>,
    Serves<ParameterDialogAction, &StandInEffect<kSources>::Act>,
    Serves<AskEffect, &StandInEffect<kSources>::Ask>,
};

template <int32_t kSources>
void RegisterEffect(FourCc subtype, std::string_view name) {
  const ComponentKey key = {kDecompressorType, subtype, "test"_cc};
  const PString stored = PString::From(name);
  const Handle nameHandle = AllocateHandle(stored.length + 1);
  std::memcpy(nameHandle.Data(), &stored, stored.length + 1);
  const Component component =
      RegisterComponentEntry(&key, ComponentTable<kEffectRows<kSources>>::Dispatch, 0, nameHandle, nullptr, nullptr);
  ReleaseHandle(nameHandle);
  REQUIRE(component != ComponentId::kNone);
}

struct Effects : MoviesStarted {
  Effects() {
    gLog.clear();
    gOwnItems = nullptr;
    RegisterEffect<1>("fade"_cc, "Fade");
    RegisterEffect<2>("wipe"_cc, "Wipe");
    RegisterEffect<kNoSources>("none"_cc, "Sourceless");
    RegisterEffect<kCannotOpen>("bust"_cc, "Broken");
  }
  // This body runs before the base fixture's destructor, so the containers are disposed of while
  // MoviesStarted is still in place.
  ~Effects() {
    for (AtomContainer container : containers) AtomContainerDispose(container);
  }

  // Takes over the container and gives the same one back, so a call can be wrapped round an
  // argument; a test must not dispose of it again.
  AtomContainer Keep(AtomContainer container) {
    containers.push_back(container);
    return container;
  }

  // Both bounds are inclusive, and -1 sets no limit.
  AtomContainer List(int32_t minimum, int32_t maximum) {
    AtomContainer list = nullptr;
    REQUIRE(ListEffectComponents(&list, minimum, maximum) == Error::kNone);
    REQUIRE(list);
    return Keep(list);
  }

  /// A container whose root has a 'what' atom naming the type.
  AtomContainer Naming(FourCc type) {
    AtomContainer container = nullptr;
    REQUIRE(AtomContainerCreate(&container) == Error::kNone);
    const uint8_t bytes[] = {static_cast<uint8_t>(type >> 24), static_cast<uint8_t>(type >> 16),
                             static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
    REQUIRE(InsertChildAtom(container, kRootAtom, kEffectWhatAtom, 1, 0, 4, bytes, nullptr) == Error::kNone);
    return Keep(container);
  }

  std::vector<AtomContainer> containers;
};

// Gives the atom's bytes as they are, so a name keeps its length byte; an atom that is missing or
// unreadable reads as (none).
std::string Text(AtomContainer list, FourCc type, AtomId id) {
  const AtomRef atom = FindChildAtomByID(list, kRootAtom, type, id, nullptr);
  int32_t size = 0;
  uint8_t* data = nullptr;
  if (atom == 0 || GetAtomDataPointer(list, atom, &size, &data) != Error::kNone) return "(none)";
  return std::string(reinterpret_cast<const char*>(data), size);
}

TEST_CASE_FIXTURE(Effects, "the list holds the effects whose sources are in range, numbered from 1") {
  // The library's own decompressors, an effect without 'srcs' and one that does not open are all passed over.
  const AtomContainer all = List(-1, -1);
  CHECK(CountChildAtoms(all, kRootAtom, kEffectNameAtom) == 2);
  CHECK(Text(all, kEffectNameAtom, 1) ==
        "\x04"
        "Fade");
  CHECK(Text(all, kEffectTypeAtom, 1) == "fade");
  CHECK(Text(all, kEffectNameAtom, 2) ==
        "\x04"
        "Wipe");
  CHECK(Text(all, kEffectTypeAtom, 2) == "wipe");

  const AtomContainer two = List(2, 2);
  CHECK(CountChildAtoms(two, kRootAtom, kEffectTypeAtom) == 1);
  CHECK(Text(two, kEffectTypeAtom, 1) == "wipe");

  // Crossed bounds are no error: the list is made and holds nothing.
  CHECK(CountChildAtoms(List(3, 1), kRootAtom, 0) == 0);
  CHECK(ListEffectComponents(nullptr, -1, -1) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Effects, "an effect is asked through the type that the parameters name") {
  Word value = 1;
  CHECK(AskEffectComponent(Naming("wipe"_cc), &value) == Error::kNone);
  CHECK(value == 102);
  AtomContainer plain = nullptr;
  REQUIRE(AtomContainerCreate(&plain) == Error::kNone);
  // Parameters that name no type still succeed, and the 102 from before is overwritten with 0.
  CHECK(AskEffectComponent(Keep(plain), &value) == Error::kNone);
  CHECK(value == 0);
  CHECK(AskEffectComponent(Naming("zzzz"_cc), &value) != Error::kNone);
}

TEST_CASE_FIXTURE(Effects, "a dialog needs effects to choose from") {
  // A pointer that is not null at the start shows that a failed call clears it.
  EffectDialog* dialog = reinterpret_cast<EffectDialog*>(1);
  CHECK(CreateEffectDialog(List(3, 1), nullptr, 0, &dialog) == Error::kNoCodec);
  CHECK(dialog == nullptr);
  CHECK(CreateEffectDialog(nullptr, nullptr, 0, nullptr) == Error::kBadParameter);
  CHECK(gLog.empty());
}

/// Clicks an item of the effect dialog while the host hands its events to the dialog; answers what ends that.
Error ClickThrough(EffectDialog* dialog, int16_t item) {
  Rect rect = {};
  ReadDialogItem(gDialog, item, nullptr, nullptr, &rect);
  const HWND native = NativeHandleFromWindow(gDialog);
  BringToFront(native);
  // The point goes in the events themselves: a cursor moved first may not have arrived when the button goes down.
  ClickExactly(OnScreen(native, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
  Error answer = Error::kUnsupportedFeature;
  PumpUntil([&] {
    InputEvent event = {};
    GetNextInputEvent(kEveryEvent, &event);
    answer = EffectDialogEvent(&event, dialog);
    // The dialog answers kNone or kUnsupportedFeature while it goes on, so only accepting,
    // cancelling or a real error ends the wait. If nothing does, the last answer comes back and
    // the caller's check fails.
    return answer != Error::kNone && answer != Error::kUnsupportedFeature;
  });
  return answer;
}

TEST_CASE_FIXTURE(Effects, "the dialog is the chosen effect's; OK accepts its parameters and Cancel does not") {
  const AtomContainer list = List(-1, -1);
  const uint8_t wipe[] = {'w', 'i', 'p', 'e'};
  REQUIRE(InsertChildAtom(list, kRootAtom, kEffectWhatAtom, 1, 0, 4, wipe, nullptr) == Error::kNone);

  EffectDialog* dialog = nullptr;
  REQUIRE(CreateEffectDialog(list, Naming("wipe"_cc), kHostValue, &dialog) == Error::kNone);
  REQUIRE(dialog);
  // Items 1 and 2 are the dialog's OK and Cancel, so the effect's own begin at 3. Then action 5
  // with the value 4 reaches the effect, before the host gets the dialog.
  CHECK(gLog == "dialog 2 from 3; action 5 4; ");
  CHECK(gDialog->visible);
  CHECK(CountDialogItems(gDialog) == 2);
  char title[32] = {};
  GetWindowTextA(NativeHandleFromWindow(gDialog), title, sizeof title);
  CHECK(std::string_view(title) == "Select effect\x85");  // The ellipsis, in the host's code page.
  HoldForALook();

  const int16_t menu = 130;
  gLog.clear();
  // The address itself must reach the effect unchanged, so the log is compared with the pointer
  // and not with 130.
  CHECK(EffectDialogAction(dialog, kSetEditMenu, const_cast<int16_t*>(&menu)) == Error::kNone);
  CHECK(gLog == "action 3 " + std::to_string(reinterpret_cast<uintptr_t>(&menu)) + "; ");

  gLog.clear();
  // Cancelling only answers the host: the dialog stays until it is disposed of, and the effect
  // sees no action 1 in between.
  CHECK(ClickThrough(dialog, 2) == Error::kCancelled);
  CHECK(DisposeEffectDialog(dialog) == Error::kNone);
  CHECK(gLog == "close; ");

  gLog.clear();
  REQUIRE(CreateEffectDialog(nullptr, Naming("fade"_cc), kHostValue, &dialog) == Error::kNone);
  CHECK(gLog == "dialog 1 from 3; action 5 4; ");
  gLog.clear();
  CHECK(ClickThrough(dialog, 1) == Error::kParameterDialogAccepted);
  CHECK(DisposeEffectDialog(dialog) == Error::kNone);
  // OK sends the effect action 1 with a null value, which the cancelled dialog did not.
  CHECK(gLog == "action 1 0; close; ");
}

TEST_CASE_FIXTURE(Effects, "the host's resource file is current again after each call of the dialog") {
  // With a file of the host's own open, a dialog call that left another file current would show in
  // the checks.
  const TestResourceFile hosts({{"TEXT"_cc, 128, ToBytes("host")}});
  const FileRefNum current = CurrentResourceFileRefNum();
  EffectDialog* dialog = nullptr;
  REQUIRE(CreateEffectDialog(nullptr, Naming("fade"_cc), kHostValue, &dialog) == Error::kNone);
  CHECK(CurrentResourceFileRefNum() == current);
  const InputEvent idle = {};
  CHECK(EffectDialogEvent(&idle, dialog) == Error::kUnsupportedFeature);
  CHECK(CurrentResourceFileRefNum() == current);
  CHECK(EffectDialogAction(dialog, kSetEditMenu, nullptr) == Error::kNone);
  CHECK(CurrentResourceFileRefNum() == current);
  CHECK(DisposeEffectDialog(dialog) == Error::kNone);
  CHECK(CurrentResourceFileRefNum() == current);
}

/// Two edit fields, as an item list in memory, in host order.
Handle TwoFields() {
  Bytes list;
  const auto word = [&](int16_t value) { list.insert(list.end(), {uint8_t(value), uint8_t(value >> 8)}); };
  // The list opens with its item count less one, so 1 stands for two fields.
  word(1);
  for (const std::string_view text : {"first", "second"}) {
    const int16_t top = text == "first" ? 10 : 40;
    // Four bytes kept for the item's handle; the edges follow as top, left, bottom and right.
    list.resize(list.size() + 4);
    for (const int16_t edge : {top, int16_t{10}, int16_t(top + 20), int16_t{200}}) word(edge);
    list.insert(list.end(), {uint8_t{kEditTextDialogItem}, uint8_t(text.size())});
    list.insert(list.end(), text.begin(), text.end());
    // Items begin at even offsets: "first" has 5 letters and gets a byte of padding, "second" has
    // 6 and gets none.
    list.resize(list.size() + text.size() % 2);
  }
  const Handle items = AllocateHandle(static_cast<int32_t>(list.size()));
  std::memcpy(items.Data(), list.data(), list.size());
  return items;
}

std::string FieldText(ToolboxWindow dialog, int16_t item) {
  Handle control = nullptr;
  ReadDialogItem(dialog, item, nullptr, &control, nullptr);
  PString text = {};
  ReadDialogItemText(control, &text);
  return std::string(text.View());
}

InputEvent Key(uint8_t character, uint16_t modifiers) {
  return {.kind = kKeyDownEvent, .message = character, .time = CurrentTicks(), .modifiers = modifiers};
}

TEST_CASE_FIXTURE(Effects, "shift-tab and the host's edit menu work in the fields that an effect adds") {
  constexpr int16_t kEditMenu = 130;
  const HWND frame = OpenFrameWindow();
  const PString title = PString::From("Edit");
  // In this notation a semicolon parts the items, a slash gives the command key and a bracket
  // disables, so Cut is item 3 with the key X.
  const PString entries = PString::From("Undo/Z;-(;Cut/X;Copy/C;Paste/V;Clear");
  const MenuHandle menu = NewMenuRecord(kEditMenu, &title);
  AppendMenuItemsAtEnd(menu, &entries);
  AddMenuToMenuList(menu, 0);
  RebuildMenuBar();
  REQUIRE(LookupMenuKey('X') != 0);

  gOwnItems = TwoFields();
  EffectDialog* dialog = nullptr;
  REQUIRE(CreateEffectDialog(nullptr, Naming("fade"_cc), kHostValue, &dialog) == Error::kNone);
  // The open dialog no longer needs the handle, and clearing the global keeps a later dialog from
  // adding the fields too.
  ReleaseHandle(std::exchange(gOwnItems, nullptr));
  REQUIRE(CountDialogItems(gDialog) == 4);
  CHECK(EffectDialogAction(dialog, kSetEditMenu, const_cast<int16_t*>(&kEditMenu)) == Error::kNone);

  // From the first field, shift-tab goes round past the buttons to the last one, and selects all of it.
  SelectEditItemRange(gDialog, 3, 0, 0);
  InputEvent key = Key('\t', kShiftModifier);
  CHECK(EffectDialogEvent(&key, dialog) == Error::kNone);
  DWORD start = 0, end = 0;
  // EM_GETSEL writes both ends through the pointers; 0 to 6 is the whole of "second", which shows
  // that the focus reached item 4.
  SendMessageA(GetFocus(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  CHECK((start == 0 && end == 6));

  // The menu's keys cut from the field that has the keyboard, and paste into it; that field counts as hit.
  key = Key('X', kCommandModifier);
  CHECK(EffectDialogEvent(&key, dialog) == Error::kNone);
  CHECK(FieldText(gDialog, 4).empty());
  CHECK(FieldText(gDialog, 3) == "first");
  key = Key('V', kCommandModifier);
  CHECK(EffectDialogEvent(&key, dialog) == Error::kNone);
  CHECK(FieldText(gDialog, 4) == "second");

  // Keys of other menus are not the dialog's.
  CHECK(EffectDialogAction(dialog, kSetEditMenu, nullptr) == Error::kNone);
  key = Key('X', kCommandModifier);
  CHECK(EffectDialogEvent(&key, dialog) == Error::kUnsupportedFeature);
  CHECK(FieldText(gDialog, 4) == "second");

  CHECK(DisposeEffectDialog(dialog) == Error::kNone);
  CHECK(gLog.find("action 1 0") == std::string::npos);
  CloseFrameWindow(0);
  DestroyWindow(frame);
}

}  // namespace
}  // namespace hvml
