/*
 * Saves the primary screen to a PNG file through Qt, and loads an image file into ImagePixels by
 * converting it to 32-bit RGB and copying it row by row from the top, each pixel as a COLORREF
 * built with RGB.
 */
#include "screen_image.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace platform {

bool SaveScreenImage(const std::string& path) {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen && screen->grabWindow(0).save(QString::fromStdString(path), "PNG");
}

bool ReadImageFile(const std::string& path, ImagePixels& image) {
  QImage read;
  if (!read.load(QString::fromStdString(path))) return false;
  // Converting first lets qRed, qGreen and qBlue read every loaded format the same way.
  const QImage rgb = read.convertToFormat(QImage::Format_RGB32);
  image.width = rgb.width();
  image.height = rgb.height();
  image.pixels.clear();
  image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const QRgb pixel = rgb.pixel(x, y);
      image.pixels.push_back(RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)));
    }
  return true;
}

}  // namespace platform
