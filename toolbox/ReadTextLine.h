// Reads one text line from a stream: the line ends at CR, LF, CR LF or a byte
// 0xFF, none of which is stored. The stream needs the operations
//   int16_t Read(void* destination, int32_t* count)   (count becomes the number read)
//   void GetLength(int32_t* length)
//   int16_t GetPosition(int32_t* position)
//   int16_t SetPosition(int32_t position, int16_t mode)   (mode 0: from the start)
#pragma once

#include <cstdint>
#include <cstring>

template <class Stream>
int16_t ReadTextLine(Stream& stream, int16_t maximum, int16_t* count, int16_t* atEnd, char* destination) {
  if (maximum > 255) maximum = 255;
  *atEnd = 0;
  *count = 0;
  if (destination == nullptr || maximum < 1) return 0;
  int32_t length = 0;
  int32_t position = 0;
  stream.GetLength(&length);
  int16_t error = stream.GetPosition(&position);
  char line[256];
  int16_t n = 0;
  unsigned char byte = 0;
  bool ended = false;  // a line end was read
  auto next = [&]() {
    int32_t one = 1;
    error = stream.Read(&byte, &one);
    if (error != 0 || one != 1) return false;
    ++position;
    return true;
  };
  auto isEnd = [](unsigned char b) { return b == 13 || b == 10 || b == 0xFF; };
  bool any = false;
  while (n < maximum && position < length && next()) {
    any = true;
    if (isEnd(byte)) {
      ended = true;
      break;
    }
    line[n++] = static_cast<char>(byte);
  }
  if (!ended && n == maximum) {
    while (position < length && next()) {
      if (isEnd(byte)) break;
    }
  }
  if (error == 0 && byte == 13 && position < length && next() && byte != 10) {
    --position;
    error = stream.SetPosition(position, 0);
  }
  if (!any && position >= length) *atEnd = 1;
  std::memcpy(destination, line, static_cast<size_t>(n));
  destination[n] = '\0';
  *count = n;
  return error;
}
