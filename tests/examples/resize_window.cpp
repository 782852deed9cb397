// Resizes the window of a class, once it shows, so that its client area has the size given, and prints where that
// area lies on the screen.
//
//   resize_window CLASS WIDTH HEIGHT
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int count, char** arguments) {
  if (count != 4) {
    std::fputs("usage: resize_window CLASS WIDTH HEIGHT\n", stderr);
    return EXIT_FAILURE;
  }
  const int width = std::atoi(arguments[2]);
  const int height = std::atoi(arguments[3]);
  HWND window = nullptr;
  for (int tries = 0; tries < 300 && !(window && IsWindowVisible(window)); ++tries) {
    window = FindWindowA(arguments[1], nullptr);
    Sleep(100);
  }
  if (!window) {
    std::fprintf(stderr, "resize_window: no window of class %s\n", arguments[1]);
    return EXIT_FAILURE;
  }

  RECT frame = {0, 0, width, height};
  AdjustWindowRect(&frame, GetWindowLongA(window, GWL_STYLE), false);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client = {};
  GetClientRect(window, &client);
  POINT corner = {0, 0};
  ClientToScreen(window, &corner);
  std::printf("%ld %ld %ld %ld\n", corner.x, corner.y, client.right, client.bottom);
  return EXIT_SUCCESS;
}
