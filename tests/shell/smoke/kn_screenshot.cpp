// Starts the program on an X server (Xvfb with a black root window), grabs
// the screen into a PNG file, reads it back and checks that the main window
// shows: menu titles in the band at its top and the MDI client's even
// background in its middle. kn_screenshot <kn> <file.png>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "PrivateRuntimeFolder.h"
#include "platform/application.h"
#include "platform/message.h"
#include "platform/screen_image.h"

namespace {

constexpr platform::COLORREF kRootBlack = platform::RGB(0, 0, 0);
constexpr int kMenuBand = 18, kPatch = 24;

int Luma(platform::COLORREF c) {
  return (299 * (c & 0xFF) + 587 * ((c >> 8) & 0xFF) + 114 * ((c >> 16) & 0xFF)) / 1000;
}

struct Box {
  int left, top, right, bottom;
};

// The rectangle of everything drawn on the black root window.
bool DrawnBox(const platform::ImagePixels& image, Box& box) {
  box = {image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y) != kRootBlack) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
  return box.right - box.left > 2 * kPatch && box.bottom - box.top > 4 * kPatch;
}

// Title text: dark pixels on a light bar in the band under the window's top edge.
bool MenuTitlesShow(const platform::ImagePixels& image, const Box& box) {
  int dark = 0, light = 0;
  for (int y = box.top; y < box.top + kMenuBand; ++y)
    for (int x = box.left; x < std::min(box.right, box.left + 200); ++x) {
      const int luma = Luma(image.At(x, y));
      dark += luma < 100;
      light += luma > 170;
    }
  return dark > 20 && light > 200;
}

// One colour over a patch in the middle: the MDI client's background.
bool EvenBackgroundInTheMiddle(const platform::ImagePixels& image, const Box& box) {
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const platform::COLORREF first = image.At(cx, cy);
  if (first == kRootBlack) return false;
  for (int y = cy - kPatch / 2; y < cy + kPatch / 2; ++y)
    for (int x = cx - kPatch / 2; x < cx + kPatch / 2; ++x)
      if (image.At(x, y) != first) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kn_screenshot <kn> <file.png>\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  const PrivateRuntimeFolder runtime;
  if (!runtime.Made()) return 1;
  const pid_t program = fork();
  if (program == 0) {
    execl(argv[1], argv[1], "--nosplash", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (program < 0) return 1;
  platform::InitApplication(1, argv);
  bool menu = false, background = false;
  for (int attempt = 0; attempt < 40 && !(menu && background); ++attempt) {
    platform::WaitMessage(250);
    platform::ImagePixels image;
    Box box{};
    if (!platform::SaveScreenImage(argv[2]) || !platform::ReadImageFile(argv[2], image) || !DrawnBox(image, box))
      continue;
    menu = MenuTitlesShow(image, box);
    background = EvenBackgroundInTheMiddle(image, box);
  }
  kill(program, SIGTERM);
  waitpid(program, nullptr, 0);
  std::printf("kn_screenshot: menu titles %s, MDI background %s, image %s\n", menu ? "shown" : "missing",
              background ? "shown" : "missing", argv[2]);
  return menu && background ? 0 : 1;
}
