/*
 * Edits a movie of thirty numbered frames through the controller and checks the result by length,
 * selection and the number drawn in the picture. Each case starts from a fresh fixture, and
 * `Editing` switches editing on before the case runs. Within a case the steps build on each other,
 * since every successful edit replaces the one that can be undone.
 */
#include "fixture.h"
#include "hvml/menus.h"
#include "hvml/scrap.h"

namespace hvml {
namespace {

struct Editing : Controlled {
  Editing() { mc::EnableEditing(controller, true); }

  int Length() const { return GetMovieDuration(movie) / kFrameDuration; }

  // Asking is not without effect: the modifiers passed here also decide which variant the next
  // edit uses, so some cases call this and drop the answer.
  std::string MenuText(int16_t item, uint32_t modifiers = 0) const {
    PString text = {};
    mc::GetMenuString(controller, modifiers, item, &text);
    return std::string(text.View());
  }
};

using Excerpt = Owned<Movie, DisposeMovie>;

TEST_CASE_FIXTURE(Controlled, "nothing is edited until editing is enabled") {
  // A cut answers a movie, so its error has to be fetched from the instance, while a clear answers
  // its error directly.
  CHECK(!mc::CutSelection(controller));
  CHECK(InstanceErrorTake(controller) == kEditingNotEnabled);
  CHECK(mc::ClearSelection(controller) == kEditingNotEnabled);
  CHECK(GetMovieDuration(movie) == kDuration);
}

TEST_CASE_FIXTURE(Editing, "a cut is undone, redone and pasted, and the menu follows") {
  Select(5, 10);
  const Excerpt cut(mc::CutSelection(controller));
  REQUIRE(cut);
  CHECK(seen.back() == Action::kMovieEdited);
  GoTo(5);
  // Frames 5 to 14 are gone, so place 5 now holds the picture numbered 15.
  CHECK(FrameShown() == 15);
  CHECK(MenuText(kUndoItem) == "Undo Cut");

  CHECK(mc::UndoEdit(controller) == Error::kNone);
  CHECK(Length() == 30);
  CHECK(Selected() == std::pair(5, 10));
  CHECK(MenuText(kUndoItem) == "Redo Cut");
  // Undoing twice redoes the cut, which brings the length from 30 back to 20.
  CHECK(mc::UndoEdit(controller) == Error::kNone);
  CHECK(Length() == 20);

  GoTo(0);
  CHECK(mc::PasteMovie(controller, cut.Get()) == Error::kNone);
  CHECK(Selected() == std::pair(0, 10));
  CHECK(Frame() == 10);
  GoTo(2);
  // The excerpt begins with picture 5 and now lies at 0, so place 2 shows 5 + 2 = 7.
  CHECK(FrameShown() == 7);

  const PString title = PString::From("Edit");
  const PString items = PString::From("a;b;c;d;e;f");
  const Owned<MenuHandle, DestroyMenuRecord> menu(NewMenuRecord(1, &title));
  AppendMenuItemsAtEnd(menu.Get(), &items);
  ZeroScrapData();
  mc::SetUpEditMenu(controller, 0, menu.Get());
  PString text;
  FetchMenuEntryText(menu.Get(), kUndoItem, &text);
  CHECK(text.View() == "Undo Paste");
  // Bits 1 to 6 stand for the six items. Paste alone is off, because the scrap has just been
  // emptied.
  CHECK(((*menu.Get())->enableFlags & 0x7E) == (0x7E & ~(1 << kPasteItem)));
  CHECK(mc::GetMenuString(controller, 0, 2, &text) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Editing, "without a selection the current frame is copied, and the modifiers choose the variants") {
  GoTo(7);
  const Excerpt copy(mc::CopySelection(controller));
  REQUIRE(copy);
  CHECK(GetMovieDuration(copy.Get()) == kFrameDuration);
  CHECK(Selected().second == 0);

  Select(10, 5);
  MenuText(kPasteItem, kShiftModifier);
  CHECK(mc::PasteMovie(controller, copy.Get()) == Error::kNone);
  // Shift makes the paste replace the selection: 30 - 5 + 1 = 26.
  CHECK(Length() == 26);
  CHECK(MenuText(kUndoItem) == "Undo Replace");

  Select(9, 3);
  CHECK(MenuText(kClearItem, kOptionModifier) == "Trim");
  CHECK(mc::ClearSelection(controller) == Error::kNone);
  CHECK(Length() == 3);
  GoTo(1);
  // The trim kept places 9 to 11, which held pictures 9, 7 and 15, so the pasted 7 is now at place
  // 1.
  CHECK(FrameShown() == 7);
}

TEST_CASE_FIXTURE(Editing, "a paste that fails keeps the undo of the edit before it") {
  Select(5, 10);
  const Excerpt cut(mc::CutSelection(controller));
  REQUIRE(cut);
  GoTo(0);
  REQUIRE(mc::PasteMovie(controller, cut.Get()) == Error::kNone);
  REQUIRE(Length() == 30);

  ZeroScrapData();
  for (const uint32_t modifiers : {uint32_t{0}, uint32_t{kShiftModifier}}) {
    CAPTURE(modifiers);
    MenuText(kPasteItem, modifiers);
    // With no movie given, the paste turns to the scrap, which is empty.
    CHECK(mc::PasteMovie(controller, nullptr) == Error::kTypeNotOnScrap);
    CHECK(MenuText(kUndoItem) == "Undo Paste");
  }
  CHECK(mc::UndoEdit(controller) == Error::kNone);
  CHECK(Length() == 20);
  CHECK(MenuText(kUndoItem) == "Redo Paste");
}

}  // namespace
}  // namespace hvml
