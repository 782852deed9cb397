// Plays a movie in a window with a control bar, over and over until that is closed.
//
//   player [--once] FILE
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "hvml/library.h"
#include "hvml/movie_controller.h"
#include "hvml/movie_files.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_playback.h"
#include "hvml/offscreen.h"
#include "hvml/window_manager.h"

using namespace hvml;

namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

Movie gMovie = nullptr;
ComponentInstance gController = ComponentId::kNone;

const char* Explanation(Error error) {
  switch (error) {
    case Error::kFileNotFound: return "there is no such file";
    // Opening a file answers this also when its movie is damaged: the file is then offered to the importers.
    case Error::kNotAMovieFile: return "it holds no movie that can be read";
    case Error::kNoCodec: return "there is no codec for its video";
    default: return "it cannot be read";
  }
}

Error OpenMovie(const char* path, Movie* movie) {
  char fullPath[MAX_PATH] = "";
  GetFullPathNameA(path, sizeof fullPath, fullPath, nullptr);
  const FileSpec spec = FileSpec::FromPath(fullPath);

  FileRefNum file = 0;
  if (const Error error = OpenMovieFile(&spec, &file, kPermissionRead); Failed(error)) return error;
  const Error error = NewMovieFromFile(movie, file, nullptr, nullptr, kNewMovieActive, nullptr);
  CloseMovieFile(file);
  return error;
}

Rect ClientArea(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return {0, 0, static_cast<int16_t>(client.bottom), static_cast<int16_t>(client.right)};
}

void FitMovieToWindow(HWND window) {
  const Rect area = ClientArea(window);
  if (area.Height() >= kControllerBarHeight) movie_controller::SetBoundsRect(gController, &area);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }

  // The library follows the window's place, size and colours through its messages.
  InputEvent event = {};
  MSG whole = {window, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
  GetCursorPos(&whole.pt);
  const bool consumed = NativeMessageToEvent(&whole, &event);
  if (gController != ComponentId::kNone) {
    if (message == WM_SIZE) FitMovieToWindow(window);
    if (event.kind != kNullEvent) movie_controller::HandleEvent(gController, &event);
  }
  return consumed ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

/// A window that is as large as the movie and its bar, or has room for a title if there is nothing to see.
HWND MakeWindow(const char* title) {
  const WNDCLASSA windowClass = {.lpfnWndProc = WindowProcedure,
                                 .hInstance = GetModuleHandleA(nullptr),
                                 .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                 .hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                                 .lpszClassName = "Player"};
  RegisterClassA(&windowClass);

  Rect box;
  GetMovieBox(gMovie, &box);
  RECT frame = {0, 0, box.IsEmpty() ? 320 : box.Width(), box.Height() + kControllerBarHeight};
  AdjustWindowRect(&frame, kWindowStyle, false);
  return CreateWindowA(windowClass.lpszClassName, title, kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                       frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance,
                       nullptr);
}

/// False once the window has been asked to close.
bool DispatchMessages() {
  for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
    if (message.message == WM_QUIT) return false;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

/// Answers the failure of a track, if there was one. The other tracks play on regardless.
Error Play(bool once) {
  constexpr DWORD kMillisecondsBetweenTurns = 5;
  movie_controller::PerformAction(gController, ControllerAction::kSetKeysEnabled, true);
  movie_controller::PerformAction(gController, ControllerAction::kSetLooping, !once);
  movie_controller::PerformAction(gController, ControllerAction::kPrerollAndPlay, kAtPreferredRate);

  Error trouble = Error::kNone;
  while (DispatchMessages()) {
    // A movie plays only for as long as its host keeps giving it turns.
    const bool isOver = once && IsMovieDone(gMovie);
    movie_controller::Idle(gController);
    if (!Failed(trouble)) trouble = static_cast<Error>(GetMovieStatus(gMovie, nullptr));
    if (isOver) break;
    MsgWaitForMultipleObjects(0, nullptr, false, kMillisecondsBetweenTurns, QS_ALLINPUT);
  }
  return trouble;
}

Error PlayFile(const char* path, bool once) {
  if (const Error error = OpenMovie(path, &gMovie); Failed(error)) return error;

  const HWND window = MakeWindow(path);
  const ToolboxWindow bound = AdoptNativeWindow(window, nullptr);
  Error error = Error::kOutOfMemory;
  if (bound) {
    const Rect area = ClientArea(window);
    SetMovieDestination(gMovie, &bound->port, nullptr);
    gController = NewMovieController(gMovie, &area, kNewControllerTopLeft);
  }
  if (gController != ComponentId::kNone) {
    FitMovieToWindow(window);
    ShowWindow(window, SW_SHOWNORMAL);
    std::printf("Playing %s\n", path);
    std::fflush(stdout);
    error = Play(once);
  }

  // The movie goes before the window, since it may have frames waiting to be drawn into that.
  DisposeMovieController(std::exchange(gController, ComponentId::kNone));
  DisposeMovie(gMovie);
  gMovie = nullptr;
  ReleaseNativeWindowRecord(bound);
  DestroyWindow(window);
  return error;
}

}  // namespace

int main(int count, char** arguments) {
  const bool once = count == 3 && std::string_view(arguments[1]) == "--once";
  if (count != 2 && !once) {
    std::fputs("usage: player [--once] FILE\n", stderr);
    return EXIT_FAILURE;
  }
  const char* path = arguments[count - 1];

  Error error = InitializeMediaLayer(0);
  if (!Failed(error)) error = RegisterClientProcess();
  if (!Failed(error)) {
    error = PlayFile(path, once);
    UnregisterClientProcess();
  }
  TerminateMediaLayer();

  if (!Failed(error)) return EXIT_SUCCESS;
  std::fprintf(stderr, "player: cannot play %s: %s (error %d)\n", path, Explanation(error), static_cast<int>(error));
  return EXIT_FAILURE;
}
