// Plays a movie in a window, over and over until that is closed.
//
//   player [--once] FILE
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "hvml/library.h"
#include "hvml/media_handlers.h"
#include "hvml/movie_files.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_playback.h"
#include "hvml/offscreen.h"
#include "hvml/window_manager.h"

using namespace hvml;

namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

Movie gMovie = nullptr;

const char* Explanation(Error error) {
  switch (error) {
    case Error::kFileNotFound: return "there is no such file";
    case Error::kNotAMovieFile: return "it is not a movie";
    case Error::kInvalidMovieData: return "it is damaged";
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

void FitMovieToWindow(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const Rect box = {0, 0, static_cast<int16_t>(client.bottom), static_cast<int16_t>(client.right)};
  if (!box.IsEmpty()) SetMovieBox(gMovie, &box);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }

  // The library follows the window's place, size and colours through its messages.
  InputEvent event;
  const bool consumed = NativeMessagePartsToEvent(window, message, wParam, lParam, &event);
  if (message == WM_SIZE) FitMovieToWindow(window);
  if (message == WM_PAINT) RefreshMovieForDisplay(gMovie);
  return consumed ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

/// A window that is as large as the movie, or has room for a title if there is nothing to see.
HWND MakeWindow(const char* title) {
  const WNDCLASSA windowClass = {.lpfnWndProc = WindowProcedure,
                                 .hInstance = GetModuleHandleA(nullptr),
                                 .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                 .hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                                 .lpszClassName = "Player"};
  RegisterClassA(&windowClass);

  Rect box;
  GetMovieBox(gMovie, &box);
  RECT frame = {0, 0, box.IsEmpty() ? 320 : box.Width(), box.Height()};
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
  if (!once) {
    SetTimeBaseFlags(AttachMovieTimeCallbacks(gMovie), kTimeBaseLoops);
    SetMovieMediaFlags(gMovie, kPlayHintLooping, kPlayHintLooping);
  }
  StartMovie(gMovie);

  Error trouble = Error::kNone;
  while (DispatchMessages()) {
    // A movie plays only for as long as its host keeps giving it turns.
    const bool isOver = once && IsMovieDone(gMovie);
    MovieServiceTask(gMovie, 0);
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
    SetMovieDestination(gMovie, &bound->port, nullptr);
    FitMovieToWindow(window);
    ShowWindow(window, SW_SHOWNORMAL);
    std::printf("Playing %s\n", path);
    std::fflush(stdout);
    error = Play(once);
  }

  // The movie goes first, since it may have frames waiting to be drawn into the window.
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
