#include <gtest/gtest.h>

#include <cstring>

#include "Scrap.h"
#include "platform/clipboard.h"

namespace {

Handle HandleOf(const void* bytes, int32_t n) {
  Handle h = NewHandle(n);
  std::memcpy(*h, bytes, static_cast<size_t>(n));
  return h;
}

TEST(Scrap, WithoutAClipboardEveryCallAnswersTheClipboardError) {
  if (platform::OpenClipboard(nullptr)) {
    platform::CloseClipboard();
    GTEST_SKIP() << "a clipboard is available";
  }
  Handle h = HandleOf("abc", 3);
  EXPECT_EQ(PutScrap(kScrapPrivate, h), kScrapError);
  EXPECT_EQ(GetScrap(h, kScrapText), kScrapError);
  EXPECT_EQ(GetHandleSize(h), 3);  // unchanged when nothing was read
  EXPECT_FALSE(ZeroScrap());
  DisposeHandle(h);
}

}  // namespace
