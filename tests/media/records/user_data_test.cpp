/*
 * Checks user data lists as bytes and through their calls, then two features that read them: the
 * information display and the choice of a movie controller. The fixture gives each test a movie,
 * its list and a handle for output. Fake components record what they are given in gShown and
 * gControllerFlags, which the tests compare after the call. Expected lists are spelled out with
 * octal sizes, which include an item's own eight bytes of size and type.
 */
#include "hvml/user_data.h"

#include <string>

#include "core/handles.h"
#include "harness/handle_bytes.h"
#include "harness/movies.h"
#include "hvml/movie_controller.h"
#include "hvml/movies.h"

namespace hvml {
namespace {

using namespace std::string_literals;

constexpr FourCc kA = "abcd"_cc;
constexpr FourCc kW = "wxyz"_cc;

struct WithUserData : MoviesStarted {
  std::string Out() const { return std::string(AsText(BytesOf(out))); }
  // Flattens the whole list into the shared output handle, replacing what an earlier call left
  // there.
  std::string Stored() const {
    REQUIRE(PutUserDataIntoHandle(list, out) == Error::kNone);
    return Out();
  }

  // The order matters: the list is taken from the movie, which must exist first.
  Movie movie = NewEmptyMovie(0);
  UserData list = GetMovieUserData(movie);
  Handle out = AllocateHandle(0);
};

TEST_CASE_FIXTURE(WithUserData, "items are added, found by type and index, resized and removed") {
  CHECK(HandleLogicalSize(list) == 12);
  for (const auto& [type, data] : {std::pair{kA, "one"}, {kW, "2"}, {kA, "three"}}) {
    CHECK(AddUserDataItem(list, HandleOf(data), type) == Error::kNone);
  }
  CHECK(GetMovieChangeCount(movie) == 3);
  CHECK(CountUserDataType(list, kA) == 2);
  CHECK(NextUserDataType(list, kA) == kW);
  CHECK(NextUserDataType(list, kW) == 0);
  CHECK(GetUserDataItem(list, out, kA, 2) == Error::kNone);
  CHECK(Out() == "three");

  char buffer[4];
  // Index 0 is refused when reading, and the error is returned without being posted. When writing,
  // index 0 is accepted and here replaces the one item of its type.
  CHECK(GetUserDataItemBytes(list, buffer, 4, kA, 0) == Error::kBadParameter);
  CHECK(GetAndClearMediaError() == Error::kNone);
  CHECK(SetUserDataItemBytes(list, "four", 4, kW, 2) == Error::kNoSuchUserData);
  CHECK(SetUserDataItemBytes(list, "four", 4, kW, 0) == Error::kNone);
  CHECK(RemoveUserDataItem(list, kA, 1) == Error::kNone);
  // The sizes are 8 + 4 = 12, octal 14, and 8 + 5 = 13, octal 15. With "one" removed, "three"
  // stays behind the other type, as it was added later.
  CHECK(Stored() == "\0\0\0\14wxyzfour\0\0\0\15abcdthree"s);
}

TEST_CASE_FIXTURE(WithUserData, "a text item holds one text for each language, the newest first") {
  // There is no item yet, so index 2 is refused, while index 1 creates the first.
  CHECK(AddUserDataText(list, HandleOf("x"), kA, 2, 0) == Error::kNoSuchUserData);
  for (const auto& [language, text] : {std::pair{0, "old"}, {1, "un"}, {0, "one"}}) {
    CHECK(AddUserDataText(list, HandleOf(text), kA, 1, language) == Error::kNone);
  }
  // A text's length is stored in two bytes, so 65536 is one too many.
  CHECK(AddUserDataText(list, AllocateClearedHandle(65536), kA, 1, 0) == Error::kBadParameter);
  // The second text for language 0 replaces "old" and goes to the front. The item's size is 8 + (4
  // + 3) + (4 + 2) = 21, octal 25; a text's own length leaves out its four bytes of length and
  // language.
  CHECK(Stored() == "\0\0\0\25abcd\0\3\0\0one\0\2\0\1un"s);

  CHECK(RemoveUserDataText(list, kA, 1, 0) == Error::kNone);
  CHECK(GetUserDataText(list, out, kA, 1, 0) == Error::kNoSuchUserData);
  CHECK(GetUserDataText(list, out, kA, 1, 1) == Error::kNone);
  CHECK(Out() == "un");
}

TEST_CASE_FIXTURE(WithUserData, "a list of the host's own is found into in place, and disposed of") {
  UserData own = nullptr;
  REQUIRE(NewUserData(&own) == Error::kNone);
  REQUIRE(own != nullptr);
  CHECK(FindUserDataItem(own, kA, 1) == nullptr);
  CHECK(AddUserDataItem(own, HandleOf("one"), kW) == Error::kNone);
  CHECK(AddUserDataText(own, HandleOf("un"), kA, 1, 1) == Error::kNone);
  CHECK(AddUserDataText(own, HandleOf("two"), kA, 1, 0) == Error::kNone);

  // Each item is its size, type and data; a text's entry is its size, language and characters.
  const uint8_t* item = FindUserDataItem(own, kW, 1);
  REQUIRE(item != nullptr);
  CHECK(std::string_view(reinterpret_cast<const char*>(item), 11) == "\0\0\0\13wxyzone"s);
  const uint8_t* entry = nullptr;
  // The result points to the start of the item that holds the texts, and the last argument
  // receives the entry for the language asked for.
  const uint8_t* texts = FindUserDataText(own, kA, 1, 1, &entry);
  REQUIRE(texts != nullptr);
  CHECK(std::string_view(reinterpret_cast<const char*>(texts), 8) == "\0\0\0\25abcd"s);
  CHECK(std::string_view(reinterpret_cast<const char*>(entry), 6) == "\0\2\0\1un"s);
  CHECK(FindUserDataText(own, kA, 1, 2, &entry) == nullptr);
  // A failed search resets the entry, so the pointer from the earlier success does not linger.
  CHECK(entry == nullptr);
  CHECK(FindUserDataItem(own, kW, 2) == nullptr);
  CHECK(FindUserDataItem(nullptr, kW, 1) == nullptr);

  CHECK(NewUserData(nullptr) == Error::kBadParameter);
  CHECK(DisposeUserData(nullptr) == Error::kBadParameter);
  CHECK(DisposeUserData(own) == Error::kNone);
}

TEST_CASE_FIXTURE(WithUserData, "a damaged or terminated list ends early, and still takes new items") {
  // Three ways to end a list early: a size of zero, a size of 4 that is less than an item's own
  // eight bytes, and a size of 256 that runs past the end.
  for (const std::string& rest : {"\0\0\0\0"s, "\0\0\0\4wxyz"s, "\0\0\1\0wxyz"s}) {
    REQUIRE(NewUserDataFromHandle(HandleOf("\0\0\0\15abcd\0\2\0\0!"s + rest), &list) == Error::kNone);
    // The first item is whole, but its text claims two characters and has one, so no text is found
    // in it.
    CHECK(GetUserDataText(list, out, kA, 1, 0) == Error::kNoSuchUserData);
    CHECK(CountUserDataType(list, kW) == 0);
    CHECK(AddUserDataItem(list, HandleOf("new"), kW) == Error::kNone);
    CHECK(CountUserDataType(list, kW) == 1);
  }
}

std::string gShown;

// Ends each text with a bar, so that an empty one still shows as its own field.
Error Display(PictureHandle, const PString* name, const PString* rights, const PString* information,
              const PString* title, void*, Word) {
  gShown.clear();
  for (const PString* text : {name, rights, information, title}) gShown.append(text->View()).append("|");
  return Error::kNone;
}

constexpr ComponentRow<TargetedStorage> kDisplay[] = {Answers<ComponentOpen>, Answers<ComponentClose>,
                                                      Serves<DisplayMovieInformation, Display>};

TEST_CASE_FIXTURE(WithUserData, "the movie's information goes to a display component") {
  // With no display component registered, the call reports kOutOfMemory.
  CHECK(ShowMovieInformation(movie, nullptr, 0) == Error::kOutOfMemory);
  RegisterTestComponent<kDisplay>(kMovieInformationType, 0);
  AddUserDataText(list, HandleOf("Name"), kUserDataName, 1, 0);
  AddUserDataText(list, HandleOf("About"), kUserDataInformation, 1, 0);
  CHECK(ShowMovieInformation(movie, nullptr, 0) == Error::kNone);
  // The gap between the first two bars is the rights text, which the list lacks. The title is not
  // in the list either; the library supplies it.
  CHECK(gShown == "Name||About|Movie Information|");
}

// Shared by every instance of the fake controller, so a test sets it before making one.
uint32_t gControllerFlags;

// The parameter is a pointer to fill when the flags are read, but the flags themselves when they
// are set.
Flag Act(ControllerAction action, Word parameter) {
  if (action == ControllerAction::kGetFlags) *FromWords<uint32_t*>(parameter) = gControllerFlags;
  if (action == ControllerAction::kSetFlags) gControllerFlags = parameter;
  return true;
}

// Refuses an empty rectangle, which lets a test make placement fail after the controller has been
// opened.
Error Position(const Rect* box, const Rect*, uint32_t) { return box->IsEmpty() ? Error::kInvalidRect : Error::kNone; }

constexpr ComponentRow<TargetedStorage> kController[] = {
    Answers<ComponentOpen>,
    Answers<ComponentClose>,
    Answers<movie_controller::AttachMovie>,
    Answers<movie_controller::SetAttached>,
    Answers<movie_controller::SetVisible>,
    Serves<movie_controller::PerformAction, Act>,
    Serves<movie_controller::PositionController, Position>,
};

TEST_CASE_FIXTURE(WithUserData, "a movie gets the controller that it names, which is closed if it cannot be placed") {
  const Component named = RegisterTestComponent<kController>(kMovieControllerType, "mine"_cc);
  RegisterTestComponent<kController>(kMovieControllerType, "else"_cc);
  SetUserDataItemBytes(list, "mine", 4, kUserDataControllerType, 1);
  // A flag set beforehand must survive, which shows that creation adds to the controller's flags
  // and does not overwrite them.
  gControllerFlags = 0x100;
  const Rect box = {0, 0, 120, 160};
  const ComponentInstance controller = NewMovieController(movie, &box, kNewControllerDontInvalidate);
  CHECK(OpenInstanceCount(named) == 1);
  CHECK(gControllerFlags == (0x100 | kControllerNoInvalidate | kControllerNoFrame));
  DisposeMovieController(controller);

  const Rect empty = {};
  CHECK(NewMovieController(movie, &empty, 0) == ComponentId::kNone);
  CHECK(GetAndClearMediaError() == Error::kInvalidRect);
  // The instance opened for the failed placement must be closed, and the first one was disposed of
  // above.
  CHECK(OpenInstanceCount(named) == 0);
}

TEST_CASE_FIXTURE(WithUserData, "a movie that names no controller that is there gets the standard one") {
  constexpr ComponentKey kStandard = {kMovieControllerType, 0x20737464};
  const Component builtIn = NextMatchingComponent(ComponentId::kNone, &kStandard);
  REQUIRE(builtIn != ComponentId::kNone);
  // The built-in controller makes way for a fake one of the same subtype, whose open instances the
  // test can count.
  REQUIRE(UnregisterComponentEntry(builtIn) == Error::kNone);
  // Its subtype puts it first among all controllers.
  const Component first = RegisterTestComponent<kController>(kMovieControllerType, "\x10low"_cc);
  const Component standard = RegisterTestComponent<kController>(kMovieControllerType, 0x20737464);
  // No controller has this subtype, so the search must fall back on the standard one and not on
  // whichever comes first.
  SetUserDataItemBytes(list, "gone", 4, kUserDataControllerType, 1);

  const Rect box = {0, 0, 120, 160};
  const ComponentInstance controller = NewMovieController(movie, &box, 0);
  CHECK(OpenInstanceCount(standard) == 1);
  CHECK(OpenInstanceCount(first) == 0);
  DisposeMovieController(controller);
}

}  // namespace
}  // namespace hvml
