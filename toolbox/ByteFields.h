// Numbers kept at any byte address of a block (resources, headers, records)
// in the program's own byte order, read and stored without alignment.
#pragma once

#include <cstring>

template <class Number>
Number NativeAt(const void* bytes) {
  Number value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

template <class Number>
void StoreNative(void* bytes, Number value) {
  std::memcpy(bytes, &value, sizeof value);
}
