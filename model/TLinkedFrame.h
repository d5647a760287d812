// The solver's frame objects. A TLinkedFrame stands for a body that may move:
// its x, y and angle are unknowns of the solver (columns 3 index .. 3 index + 2).
// The fixed kinds are frames that goals refer to but that are not unknowns:
// TRelativeFrame rides rigidly on a parent frame, TLinkedFrame2 is a body held
// where it is (it may be driven), TRootFrame is fixed in the world.
#pragma once

#include <cstdint>

#include "Frame2D.h"
#include "TGeomObject.h"

class TLinkedFrame;

// The saved copy of one frame, handed back to the solver's caller.
struct FollowerRecord {
  TLinkedFrame* owner;
  int32_t key;
  Frame2D frame;
};

class TLinkedFrame : public TGeomObject {
public:
  TLinkedFrame(int32_t key, const Frame2D& frame) : fKey(key), fFrame(frame) {}

  virtual Frame2D GetFrame() { return fFrame; }
  virtual int32_t GetIndex() { return fIndex; }
  // The frame whose unknowns move this one; null when nothing moves it.
  virtual TLinkedFrame* GetAnchor() { return this; }
  virtual bool IsFixed() { return false; }
  virtual void Invalidate() { fInverseValid = false; }
  // This frame relative to its anchor.
  virtual Frame2D GetOffsetFrame() { return Frame2D(); }
  virtual void RestoreFromFollower() { SetFrameValues(fFollower->frame); }
  virtual void Refresh() {}

  bool HasKey(int32_t k) const { return fKey == k; }
  int32_t Key() const { return fKey; }
  Vector2D GetOrigin() { return GetFrame().Origin(); }
  Frame2D GetInverse();
  bool SameAnchor(TLinkedFrame* other);
  void SetIndex(int32_t i) { fIndex = i; }
  void SetFrameValues(const Frame2D& frame);
  void OffsetBy(double dx, double dy, double dangle);
  void AttachFollower(FollowerRecord* record);
  void UpdateFollower() { fFollower->frame = GetFrame(); }

protected:
  int32_t fKey;
  Frame2D fFrame;  // for a relative frame: the cached composed frame
  Frame2D fInverse;
  bool fInverseValid = false;
  int32_t fIndex = -1;
  FollowerRecord* fFollower = nullptr;
};

class TRelativeFrame : public TLinkedFrame {
public:
  // frame is in world coordinates; the offset keeps it where it is on parent.
  TRelativeFrame(int32_t key, const Frame2D& frame, TLinkedFrame* parent);

  Frame2D GetFrame() override;
  int32_t GetIndex() override { return fParent->GetIndex(); }
  TLinkedFrame* GetAnchor() override { return fParent; }
  bool IsFixed() override { return true; }
  void Invalidate() override;
  Frame2D GetOffsetFrame() override { return fOffset; }
  void RestoreFromFollower() override;
  void Refresh() override;

private:
  Frame2D fOffset;
  TLinkedFrame* fParent;
  bool fFrameValid = true;
};

class TLinkedFrame2 : public TLinkedFrame {
public:
  using TLinkedFrame::TLinkedFrame;

  bool IsFixed() override { return true; }
  void RestoreFromFollower() override {}
};

class TRootFrame : public TLinkedFrame {
public:
  using TLinkedFrame::TLinkedFrame;

  TLinkedFrame* GetAnchor() override { return nullptr; }
  bool IsFixed() override { return true; }
  Frame2D GetOffsetFrame() override { return fFrame; }
  void RestoreFromFollower() override {}
};
