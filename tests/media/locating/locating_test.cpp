/*
 * Takes a movie whose data file is gone through the alert and the file dialog that ask the user
 * for it. The fixture makes an alias to a file, deletes the file and hands the alias to Locate
 * with a track of an empty movie. Locate does not return while a dialog waits, so a case that
 * expects one first starts a second thread as the user, which must have ended before what it
 * gathered is read.
 */
#include "harness/host_window.h"

#include <dlgs.h>

#include <functional>
#include <string>

#include "harness/movies.h"
#include "harness/temp_files.h"
#include "hvml/aliases.h"
#include "hvml/dialogs.h"
#include "hvml/memory.h"
#include "hvml/movie_files.h"
#include "hvml/movies.h"
#include "hvml/tracks.h"

namespace hvml {
namespace {

enum AlertItem : int16_t { kCancel = 1, kSearch = 2 };

BOOL CALLBACK GatherStaticText(HWND child, LPARAM gathered) {
  char name[16] = {};
  char text[512] = {};
  GetClassNameA(child, name, sizeof name);
  // Each text is closed by a bar, so labels "a" and "b" give "a|b|", while a control without text
  // adds nothing.
  if (std::string_view(name) == "Static" && GetWindowTextA(child, text, sizeof text) > 0)
    reinterpret_cast<std::string*>(gathered)->append(text).append("|");
  return TRUE;
}

/// The texts of the static controls of a window and its children.
std::string StaticTexts(HWND window) {
  std::string texts;
  EnumChildWindows(window, GatherStaticText, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

HWND ShownDialog() {
  HWND window = nullptr;
  // Each hit is where the next search starts, so hidden windows of the class are passed over; null
  // means that none is visible.
  while ((window = FindWindowExA(nullptr, window, "TovDialog", nullptr)) && !IsWindowVisible(window)) {
  }
  return window;
}

struct LostFiles : TempFolder, MoviesStarted {
  LostFiles() {
    const TempFile lost = File("lost.mov", "soon gone");
    REQUIRE(MakeMinimalFileAlias(&lost.spec, &alias) == Error::kNone);

    // The alias is made while the file still exists; from here on its target cannot be found.
    DeleteFileA(lost.path.c_str());
    movie = NewEmptyMovie(0);
    track = NewMovieTrack(movie);
    REQUIRE(track);
  }
  ~LostFiles() {
    DisposeMovie(movie);
    ReleaseHandle(alias);
  }

  /// The lost-file alert, once it is up and waits.
  static ToolboxWindow AwaitAlert() {
    ToolboxWindow alert = nullptr;
    // The order of the tests matters: without a native window there is nothing to convert, and
    // without a dialog there are no items to read.
    Eventually([&] {
      const HWND native = ShownDialog();
      alert = native ? WindowFromNativeHandle(native) : nullptr;
      return alert && alert->kind == kDialogWindowKind && (*AsDialog(alert)->items)->inModalLoop;
    });
    CountDialogItems(alert);  // Gets the lock only once the loop waits.
    return alert;
  }

  static void Press(ToolboxWindow dialog, int16_t item) {
    Rect rect = {};
    ReadDialogItem(dialog, item, nullptr, nullptr, &rect);
    const HWND native = NativeHandleFromWindow(dialog);
    SetForegroundWindow(native);
    const Point at = OnScreen(native, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ClickExactly(at);
  }

  Error Locate(uint32_t flags, Flag* changed) { return LocateMovieDataRef(alias, nullptr, flags, changed, track, 1); }

  Handle alias = nullptr;

  Movie movie;
  Track track;
};

TEST_CASE_FIXTURE(LostFiles, "without leave to ask the user, a lost file only gives the resolution's error") {
  // Starts as true so that the first pass shows the call clearing it even when it fails.
  Flag changed = true;
  for (const uint32_t flags : {kNewMovieUserInteractionFlag, kNewMovieDontResolveDataRefs}) {
    CHECK(Locate(flags, &changed) == Error::kFileNotFound);
    CHECK_FALSE(changed);
  }
  CHECK_FALSE(ShownDialog());
}

TEST_CASE_FIXTURE(LostFiles, "cancelling the alert answers a cancel, and the movie is not asked about again") {
  std::string message;
  const TestThread user([&] {
    const ToolboxWindow alert = AwaitAlert();
    message = StaticTexts(NativeHandleFromWindow(alert));
    HoldForALook();
    Press(alert, kCancel);
  });
  Flag changed = true;
  CHECK(Locate(0, &changed) == Error::kCancelled);
  REQUIRE(user.Ends());
  CHECK(message == "The movie file \"lost.mov\" cannot be found. Without this file, the movie cannot play properly.|");
  CHECK_FALSE(changed);

  // No thread is ready to answer this time: the cancel must come from what the first call left
  // behind.
  CHECK(Locate(0, &changed) == Error::kCancelled);
  CHECK_FALSE(ShownDialog());
}

TEST_CASE_FIXTURE(LostFiles, "Escape, command-period and Return at the alert cancel as its Cancel button does") {
  const auto withAlt = [](BYTE key) {
    PressKey(VK_MENU);
    TypeKey(key);
    ReleaseKey(VK_MENU);
  };
  const std::pair<const char*, std::function<void()>> keys[] = {
      {"Escape", [] { TypeKey(VK_ESCAPE); }},
      {"command-period", [&] { withAlt(VK_OEM_PERIOD); }},
      {"Return", [] { TypeKey(VK_RETURN); }},
  };
  for (const auto& [name, type] : keys) {
    // Each subcase runs the whole case anew with its own fixture, since a movie once cancelled
    // would show no alert for the next key.
    SUBCASE(name) {
      bool waitsAfterAltDelete = false;
      const TestThread user([&] {
        SetForegroundWindow(NativeHandleFromWindow(AwaitAlert()));
        // Delete has the virtual key that is the character "."; it cancels nothing.
        withAlt(VK_DELETE);
        Sleep(300);
        waitsAfterAltDelete = ShownDialog();
        type();
      });
      CHECK(Locate(0, nullptr) == Error::kCancelled);
      REQUIRE(user.Ends());
      CHECK(waitsAfterAltDelete);
      CHECK_FALSE(ShownDialog());
    }
  }
}

TEST_CASE_FIXTURE(LostFiles, "searching lets the user choose the file, whose alias then replaces the lost one") {
  const TempFile found = File("found.mov", "here");
  const std::string folder = found.path.substr(0, found.path.rfind('\\'));
  // Cancelling the file dialog comes first: unlike a cancel at the alert, it leaves the movie open
  // to be asked about again, which the second pass needs.
  for (const bool choose : {false, true}) {
    std::string texts;
    const TestThread user([&] {
      Press(AwaitAlert(), kSearch);
      HWND open = nullptr;
      // This is the class of the standard Windows dialogs. The window can be visible before its
      // prompt is there, hence the second wait.
      Eventually([&] { return IsWindowVisible(open = FindWindowA("#32770", nullptr)); });
      Eventually([&] { return (texts = StaticTexts(open)).find("Please locate") != std::string::npos; });
      HoldForALook();
      if (choose) SetDlgItemTextA(open, edt1, found.path.c_str());
      // Posted rather than sent, so this thread does not wait for the dialog to deal with it.
      PostMessageA(open, WM_COMMAND, choose ? IDOK : IDCANCEL, 0);
    });
    Flag changed = false;
    const Error error = Locate(0, &changed);
    REQUIRE(user.Ends());
    CHECK(texts.find("Please locate the file \"lost.mov\". It was previously on \"" + folder + "\".") !=
          std::string::npos);
    CHECK(error == (choose ? Error::kNone : Error::kUnresolvedDataReference));
    CHECK(changed == choose);
  }

  FileSpec target;
  REQUIRE(ResolveAliasToFileSpec(alias, nullptr, kResolveMovieFile, &target, nullptr) == Error::kNone);
  CHECK(target.name.View() == found.path);
}

}  // namespace
}  // namespace hvml
