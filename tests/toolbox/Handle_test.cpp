/*
 * Tests the handle table: a fixed table of records whose lock count blocks disposal, freed records
 * handed out again, resizing that keeps data and locks, RecoverHandle, handle copies, PtrToXHand,
 * the low-memory threshold and overlapping BlockMove. Failures surface as -108 through
 * ErrorOfFailure.
 */
#include "Handle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ZNException.h"

TEST(Handle, ZeroSizeHandleHasUsableBlock) {
  // A zero-size handle still points to a real block.
  Handle h = NewHandle(0);
  EXPECT_EQ(GetHandleSize(h), 0);
  EXPECT_NE(*h, nullptr);
  std::memset(*h, 0, 4);  // the block holds at least 4 bytes
  EXPECT_EQ(DisposeHandle(h), 0);
}

TEST(Handle, LockingAndDisposal) {
  // Each HLock raises the lock count, which is 2 after two calls.
  Handle h = NewHandle(16);
  std::strcpy(*h, "kept");
  HLock(h);
  HLock(h);
  EXPECT_EQ(DisposeHandle(h), 2);  // refused: the lock count is the answer
  EXPECT_STREQ(*h, "kept");
  HUnlock(h);  // one unlock clears every lock
  EXPECT_FALSE(HIsLocked(h));
  EXPECT_EQ(DisposeHandle(h), 0);
  // A second dispose of the same handle answers -1.
  EXPECT_EQ(DisposeHandle(h), -1);  // already free
  // The disposed record is the next one handed out.
  Handle again = NewHandle(4);
  EXPECT_EQ(again, h);
  DisposeHandle(again);
}

TEST(Handle, ResizeKeepsDataAndLockCount) {
  Handle h = NewHandle(4);
  std::memcpy(*h, "abcd", 4);
  HLock(h);
  // Resizing, whether to the same size or growing to 10000, keeps the lock and the first bytes.
  SetHandleSize(h, 4);
  EXPECT_TRUE(HIsLocked(h));
  SetHandleSize(h, 10000);
  EXPECT_EQ(GetHandleSize(h), 10000);
  EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
  // A second owner resizing must not make the first owner's lock void.
  EXPECT_TRUE(HIsLocked(h));
  EXPECT_EQ(DisposeHandle(h), 1);
  HUnlock(h);
  EXPECT_EQ(DisposeHandle(h), 0);
}

TEST(Handle, FailedResizeLeavesHandleAsItWas) {
  Handle h = NewHandle(3);
  std::memcpy(*h, "xyz", 3);
  const char* block = *h;
  // The failing resize throws, and ErrorOfFailure turns that into -108. The block, the size and
  // MemError stay as they were.
  EXPECT_EQ(ErrorOfFailure([&] { SetHandleSizeOrFail(h, -1); }), -108);
  EXPECT_EQ(*h, block);
  EXPECT_EQ(GetHandleSize(h), 3);
  EXPECT_EQ(MemError(), 0);
  DisposeHandle(h);
}

TEST(Handle, TableHoldsAtMost1024LiveHandles) {
  std::vector<Handle> live;
  int16_t error = 0;
  // The loop stops at the first failure or after 1025 handles. Handles other code holds count too,
  // hence at most 1024 here.
  while (error == 0 && live.size() <= 1024) {
    error = ErrorOfFailure([&] { live.push_back(NewHandle(1)); });
  }
  EXPECT_EQ(error, -108);
  EXPECT_LE(live.size(), 1024u);
  // A foreign pointer needs a new record, so with the table full RecoverHandle fails too.
  EXPECT_EQ(ErrorOfFailure([] { RecoverHandle("x", 1); }), -108);
  for (Handle h : live) DisposeHandle(h);
  Handle h = NewHandle(1);  // records come back
  DisposeHandle(h);
}

TEST(Handle, RecoverHandleFindsOwnBlockOrCopies) {
  // A null pointer gives null. A handle's own block gives that handle back, grown to a larger
  // requested size (5 to 9). A foreign block gets a new copy.
  EXPECT_EQ(RecoverHandle(nullptr, 3), nullptr);
  Handle h = NewHandle(5);
  EXPECT_EQ(RecoverHandle(*h, 5), h);
  EXPECT_EQ(RecoverHandle(*h, 9), h);
  EXPECT_EQ(GetHandleSize(h), 9);
  const char text[] = "copy";
  Handle copy = RecoverHandle(text, 4);
  EXPECT_NE(*copy, text);
  EXPECT_EQ(std::memcmp(*copy, "copy", 4), 0);
  DisposeHandle(copy);
  DisposeHandle(h);
}

TEST(Handle, CopiesAndPointerTransfer) {
  Handle h = NewHandle(3);
  std::memcpy(*h, "abc", 3);
  Handle original = h;
  // h is replaced by an unlocked copy, and the original still has to be disposed.
  EXPECT_EQ(HandToHand(&h), 0);
  EXPECT_NE(h, original);
  EXPECT_EQ(std::memcmp(*h, "abc", 3), 0);
  EXPECT_FALSE(HIsLocked(h));
  // A null handle answers -46.
  EXPECT_EQ(PtrToXHand("wxyz", nullptr, 4), -46);
  EXPECT_EQ(PtrToXHand("wxyz", h, 4), 0);
  EXPECT_EQ(GetHandleSize(h), 4);
  EXPECT_EQ(std::memcmp(*h, "wxyz", 4), 0);
  EXPECT_EQ(PtrToXHand("wxyz", h, -1), -108);  // the resize fails: the handle keeps its bytes
  EXPECT_EQ(GetHandleSize(h), 4);
  EXPECT_EQ(std::memcmp(*h, "wxyz", 4), 0);
  DisposeHandle(h);
  DisposeHandle(original);
  // Disposing a null handle returns null.
  EXPECT_EQ(DisposeIfHandle(nullptr), nullptr);
}

TEST(Handle, MemorySpaceThreshold) {
  EXPECT_TRUE(MemSpaceIsLowFor(524287));
  // The answer flips between 524287 and 524288, which is 512 × 1024.
  EXPECT_FALSE(MemSpaceIsLowFor(524288));
}

TEST(Handle, BlockMoveIsOverlapSafe) {
  char text[] = "abcdef";
  // The source and destination overlap, and each byte still comes from the original text, as with
  // memmove. A count of 0 changes nothing.
  BlockMove(text, text + 2, 4);
  EXPECT_STREQ(text, "ababcd");
  BlockMove(text + 1, text, 0);
  EXPECT_STREQ(text, "ababcd");
}
