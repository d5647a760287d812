// The frames the engine computes, kept in one relocatable block with the
// engine's history layout: a 44-byte header (longs, native order: 0 at 0,
// kind 2 at 4, the frame step as a double at 8, the ring capacity at 32, the
// frame count at 36, N at 40) and then frames of N doubles. Frame k lies at
// slot k, or with a ring of capacity c frame 0 stays in slot 0 and frames 1
// and up cycle through slots 1 to c. The block grows by a step that follows
// the frame size, so a long run reallocates rarely. A value cursor walks the
// recorded values; buffers read from documents are installed in any of
// their four number formats, and only when their header fits the block.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "TFrameHistory.h"

inline constexpr int32_t kHistoryHeaderBytes = 44;
inline constexpr int32_t kInitialHistoryBytes = 58924;
inline constexpr int16_t kFrameOutOfRange = -25213;

class TEngineFrameHistory : public TFrameHistory {
public:
  TEngineFrameHistory() = default;
  ~TEngineFrameHistory() override;

  virtual char* Header() const { return *fBuffer; }
  virtual char* DataStart() const { return *fBuffer + kHistoryHeaderBytes; }
  // The frame's first value; frames outside FirstFrame..LastFrame fail with kFrameOutOfRange.
  virtual char* FramePointer(int16_t frame) const;
  // Makes the block, the entry list and an empty header; a failure frees the history.
  void Initialize() override;
  virtual void SetFrameCount(int16_t n);
  virtual int32_t Capacity() const { return fCapacity; }
  virtual void Grow() { SetSize(fCapacity + fGrowthStep); }
  // Back to an empty history of the initial size; never fails.
  virtual void Reset();
  virtual void SetFrameSize(int16_t n);
  // Takes the frame size the engine wrote into the header.
  void AdoptHeaderFrameSize() { SetFrameSize(static_cast<int16_t>(HeaderLong(kValuesLong))); }
  virtual void EndAtCurrentFrame() { StoreFrameCount(static_cast<int16_t>(fCurrentFrame + 1)); }
  virtual void DropLastFrame();
  virtual void TruncateAfterCurrent() { SetFrameCount(static_cast<int16_t>(fCurrentFrame + 1)); }
  virtual void SetSize(int32_t bytes);
  // Takes over a big-endian block in the number format (0 32-bit, 1 64-bit,
  // 2 80-bit, 3 96-bit) and clears the caller's reference; an unreadable
  // block is freed and leaves the history empty.
  virtual void InstallBuffer(int16_t format, Handle* block);
  virtual void GetBufferForWriting(int16_t* bitsPerValue, Handle* block) const;
  virtual bool SetLocked(bool on);
  virtual int16_t FrameCount() const { return static_cast<int16_t>(HeaderLong(kCountLong)); }
  int16_t FirstFrame() const override;
  int16_t LastFrame() const override { return static_cast<int16_t>(FrameCount() - 1); }
  virtual void SetRing(bool on) { StoreHeaderLong(kRingLong, on ? FrameCount() - 1 : 0); }
  virtual bool HasRing() const { return RingCapacity() != 0; }
  void SetPurgeable(bool on) override;
  int16_t GetFrame() const override { return fCurrentFrame; }
  void WorldChanged() override { TruncateAfterCurrent(); }
  // A copy of the block and the frame fields; -108 when it cannot be made.
  TFrameHistory* Clone() override;

  bool HeaderKindIs2() const { return fBuffer && *fBuffer && HeaderLong(kKindLong) == 2; }
  void SetFrame(int16_t frame) { fCurrentFrame = frame; }
  int16_t GetFrameSize() const { return fValuesPerFrame; }
  int32_t GrowthStep() const { return fGrowthStep; }
  Handle Buffer() const { return fBuffer; }

  // The value cursor.
  void SeekFrame(int16_t frame);
  // The value at the cursor; a cursor outside the block fails with kFrameOutOfRange.
  double CurrentValue() const;
  void Next() { Skip(1); }
  void Back() { SkipBack(1); }
  void Skip(int16_t n);
  void SkipBack(int16_t n) { Skip(static_cast<int16_t>(-n)); }
  double NextValue();
  double PreviousValue();
  int32_t ValueIndex() const { return fValueIndex; }

private:
  static constexpr int kKindLong = 1, kRingLong = 8, kCountLong = 9, kValuesLong = 10;
  int32_t HeaderLong(int index) const;
  void StoreHeaderLong(int index, int32_t value);
  void StoreFrameCount(int16_t n);
  int32_t RingCapacity() const { return HeaderLong(kRingLong); }
  // The converted block in native form, or null when it cannot be read.
  static Handle ConvertedBlock(int16_t format, Handle block);
  static bool HeaderFits(Handle block);

  int32_t fBytesPerFrame = 0;
  int32_t fGrowthStep = 24576;
  int32_t fCapacity = 0;
  int16_t fCurrentFrame = -1;
  int16_t fValuesPerFrame = 0;
  Handle fBuffer = nullptr;
  int32_t fCursorOffset = kHistoryHeaderBytes;  // an offset, so that it survives a resize
  int32_t fValueIndex = 0;
};

// Installs the factory through which the model makes its histories.
void InstallEngineFrameHistory();
