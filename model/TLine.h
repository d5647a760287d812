// A drawn straight segment between two world points: selected, dragged,
// resized at either end, snapped to, exported as a DXF LINE and joined end
// to end by the object converter. It takes no part in a run. Each document
// keeps one line handler, a member of the model root's handler chain, that
// lists the document's lines and the selected ones and makes new lines from
// the line template.
#pragma once

#include <cstdint>

#include "THandlerLink.h"
#include "TThing.h"

class TLineHandler;

inline constexpr int16_t tagUILine = 5025, tagUILineHandler = 5026;
// The object template of a new line.
inline constexpr int16_t kLineTemplate = 2549;

class TLine : public TThing {
  ZN_CLASS_ID(TThing, 514)

public:
  TLine() = default;
  ~TLine() override;

  virtual void Moved();

  const Vector2D& GetEnd1() const { return fEnd1; }
  const Vector2D& GetEnd2() const { return fEnd2; }
  void CopyEnd1(Vector2D& end) const { end = fEnd1; }
  void CopyEnd2(Vector2D& end) const { end = fEnd2; }
  void SetEnd1(const Vector2D& point, bool notify) { StoreEnd(fEnd1, point, notify); }
  void SetEnd2(const Vector2D& point, bool notify) { StoreEnd(fEnd2, point, notify); }
  int16_t GetStyleValue() const { return fStyle; }
  // The end whose 7 x 7 handle holds the screen point: 0 end 1, 1 end 2; false for neither.
  bool HitEndHandle(ZN_CPoint point, int16_t& end);

  // Marks of the object converter.
  void ResetUseMarks(int16_t value) { fEnd1Used = fEnd2Used = fBothUsed = value; }
  void MarkEnd1Used(int16_t value);
  void MarkEnd2Used(int16_t value);
  bool IsEnd1Used() const { return fEnd1Used != 0; }
  bool IsEnd2Used() const { return fEnd2Used != 0; }
  bool IsFullyUsed() const { return fBothUsed != 0; }
  bool HasUseMark() const { return fEnd1Used || fEnd2Used || fBothUsed; }

  void Initialize() override;
  int32_t GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                              FormulaDimension& dimension, int16_t& enabled) override;
  void SetComputedProperty(uint32_t code, double value) override;
  void Connected(TLink* object) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void GetIDText(Str255& text) const override { GetName(text); }
  bool CanDoObjectCommand(int16_t command) override;
  void DoObjectCommand(TObject* object, int16_t kind) override;
  void ListPositionTags(TagFunction function, void* data) override;
  void SetSelected(int16_t on, int16_t flag) override;
  void GetLabelPoint(ZN_CPoint& point) override;
  TCommand* MakeResizeTracker(int16_t command, int32_t a, int32_t b, int32_t c) override;
  void DrawUnder(const ZN_CRect& screenRect, int16_t flags) override;
  void DrawHandles(const ZN_CRect& screenRect, int16_t a, int16_t b) override;
  bool HasHandles() const override { return true; }
  bool ContainsPoint(ZN_CPoint point) override;
  bool IntersectsRect(const ZN_CRect& rect) override;
  int16_t GetMenuCommand() const override { return kLineTemplate; }
  void SetPose(const Pose2D& pose) override;
  void GetPose(Pose2D& pose) override;
  void GetPosition(Vector2D& position) override;
  void GetFrame(Transform2D& frame) override;
  void UpdateFrame() override;
  void GeometryChanged() override;
  void DrawShape(const ZN_CRect& screenRect, int16_t flags) override;
  void UpdateScreenOutline(int16_t flag) override;
  void InvalidateCaches() override;
  void GetScreenFrame(Transform2D& frame) override;
  void WorldToScreen(const Vector2D& point, ZN_CPoint& screenPoint) override;
  // The end within the tolerance (world units) of the point: its position; false for neither.
  bool HitEnd(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut);

  ZN_CPoint ScreenEnd1() { return UpdateScreenEnds(), fScreen1; }
  ZN_CPoint ScreenEnd2() { return UpdateScreenEnds(), fScreen2; }

private:
  void StoreEnd(Vector2D& end, const Vector2D& point, bool notify);
  const Vector2D& Midpoint();
  void UpdateScreenEnds();
  void DrawSegment(int16_t flags);
  TLineHandler* FindHandler();

  Vector2D fEnd1{0, 0}, fEnd2{0, 0};
  Vector2D fMidpoint{0, 0};
  Vector2D fScreenMidpoint{0, 0};
  ZN_CPoint fLabelPoint{0, 0};
  int16_t fMidpointValid = 0;
  Transform2D fScreenFrame = gIdentityTransform;
  int16_t fScreenFrameValid = 0;
  Transform2D fLineFrame = gIdentityTransform;
  int16_t fLineFrameValid = 0;
  ZN_CPoint fScreen1{0, 0}, fScreen2{0, 0};
  int16_t fScreenEndsValid = 0;
  int16_t fStyle = 0;
  TLineHandler* fHandler = nullptr;
  int16_t fEnd1Used = 0, fEnd2Used = 0, fBothUsed = 0;
};

class TLineHandler : public THandlerLink {
  ZN_CLASS_ID(THandlerLink, 513)

public:
  using LineFunction = void (*)(TLine* line, void* data);
  // Loads an object template into the document and answers the first object made (null when none).
  using TemplateLoader = TLink* (*)(int16_t templateId, TLink* document, int32_t a, int32_t b);

  TLineHandler() = default;
  ~TLineHandler() override;

  virtual void SetLineSelected(TLink* object, bool on);
  virtual TObjectList* GetLines() const { return fLines; }
  virtual void ForEachLine(LineFunction function, void* data);
  virtual void AddLine(TLine* line);
  virtual void RemoveLine(TLine* line);
  virtual void RemoveUsedLines();
  virtual int32_t CountSelectedLines() const { return fSelected ? fSelected->GetSize() : 0; }
  virtual TObjectList* GetSelectedLines() const { return fSelected; }
  virtual TObjectList* CollectSelectedLines();
  virtual TLine* NewLine(int32_t a, int32_t b);
  // The document layer's template loading, which the handler makes new lines with.
  static void SetTemplateLoader(TemplateLoader loader);

  void Initialize() override;
  void Connected(TLink* object) override;
  void LinkRemoved(TLink* other) override;
  bool HasReadableTag(int16_t tag) const override { return tag == tagUILineHandler; }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;

private:
  TObjectList* fLines = nullptr;
  TObjectList* fSelected = nullptr;
  TObjectList* fScratch = nullptr;
};

// The free end nearest the point among the lines from the start index on
// (lines fully used and the excluded line left out); which is 1 for end 1,
// 0 for end 2. Null when there is none.
TLine* FindNearestLineEnd(const Vector2D& point, const TLine* excluded, TObjectList* lines, int32_t& start,
                          int16_t& which);
// Copies the two doubles of a vector; answers the copy.
Vector2D& CopyRect16(const Vector2D& source, Vector2D& out);
// The trackers that drag a line's end, made by the tracker library.
using LineTrackerFactory = TCommand* (*)(TLine* line, int16_t command, int32_t a, int32_t b, int32_t c);
void SetLineTrackerFactory(LineTrackerFactory factory);
void RegisterLineClasses();
