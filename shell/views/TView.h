// The base of every Macintosh-style view: a handler in a tree of views with
// 32-bit geometry, size determiners that say how it follows its superview,
// focusing for drawing, invalidation, activation, and mouse and cursor
// dispatch to the front-most sub-view first. Every view with a superview is
// hosted by a child window of its own (TOwlView), which follows the view's
// place and size.
#pragma once

#include <cstdint>

#include "GrafPort.h"
#include "LongRect.h"
#include "RegionRecord.h"
#include "TEventHandler.h"
#include "TFourCC.h"
#include "Handle.h"
#include "TObjectList.h"

class TCommand;
class TOwlView;
class TShellDocument;
class TWindow;
struct TToolboxEvent;

namespace platform {
class CView;
}

class TView : public TEventHandler, public TFocusedView {
  ZN_CLASS_ID(TEventHandler, 340)

public:
  // Size determiners, per direction.
  static constexpr int32_t kSizeSameAsSuperView = 0, kSizeRelativeToSuperView = 1, kSizeFixed = 5;
  // Activation states.
  static constexpr int16_t kNeverActivated = 1, kInactive = 2, kActive = 4;
  static constexpr uint32_t kNoIdentifier = FourCC("    ");

  TView() = default;
  ~TView() override;

  void IView(TShellDocument* document, TView* superView, LongPoint& location, LongPoint& size, int32_t hDeterminer,
             int32_t vDeterminer);

  TCommand* DoMenuCommand(int16_t command) override;
  void DoItemEvent(TObject* source, int16_t eventCode) override;

  virtual void LocalToSuperView(LongPoint& point) const;
  virtual void AddSubView(TView* view);
  virtual void RemoveSubView(TView* view);
  virtual TView* FindSubView(uint32_t identifier);
  virtual void Activate(bool active);
  virtual void Open();
  virtual void Close();
  virtual void GetSize(LongPoint& size) const { size = fSize; }
  virtual void Resize(int32_t width, int32_t height, bool invalidate);
  virtual void SuperViewChangedSize(LongPoint delta, bool invalidate);
  virtual void SetLocation(int32_t h, int32_t v, bool invalidate);
  virtual void SuperViewMoved(bool /*invalidate*/) {}
  // Hooks run on the superview when a sub-view changed size or moved.
  virtual void SubViewChangedSize(TView* /*view*/, LongPoint /*delta*/) {}
  virtual void SubViewMoved(TView* /*view*/) {}
  virtual bool Focus();
  virtual bool FocusOnSuperView();
  virtual void ClipToRect(const ZN_CRect& rect, int16_t dh, int16_t dv);
  virtual void Update();
  virtual void Draw(const ZN_CRect& /*rect*/) {}
  virtual void ActivationChanged(int16_t /*oldState*/, int16_t /*newState*/) {}
  virtual bool NeedsUpdate();
  virtual void UpdateNow();
  virtual void InvalidateRect(const ZN_CRect& rect);
  // The point is in this view's coordinates; the command comes back through `command`.
  virtual bool HandleMouseDown(LongPoint point, TToolboxEvent* event, LongPoint hysteresis, TCommand*& command);
  // The point is in port coordinates.
  virtual TCommand* DoMouseCommand(ZN_CPoint point, TToolboxEvent* event, LongPoint hysteresis);
  // Answers the view that set the cursor, or null.
  virtual TView* HandleCursor(LongPoint point, RgnHandle cursorRegion);
  virtual bool DoSetCursor(ZN_CPoint point, RgnHandle cursorRegion);
  virtual GrafPtr GetPort() const { return fPort; }
  virtual TWindow* GetWindow();
  virtual void Show(bool shown, bool redraw);
  virtual bool IsShown() const { return fShown; }
  virtual int16_t GetScrap(Handle destination, OSType type);
  virtual void DrawDragFeedback(LongPoint first, LongPoint second, int32_t unused, bool on);
  virtual void ViewInitialized() {}
  virtual TOwlView* GetHostWindow() const { return fHostWindow; }
  virtual platform::CView* GetHostView() const;
  virtual void CreateHostWindow(TView* superView);

  // Calls fn on each sub-view, first to last.
  using ViewFunction = void (*)(TView* view, void* data);
  using ViewTest = bool (*)(TView* view, void* data);
  void EachSubView(ViewFunction fn, void* data);
  TView* FirstSubViewThat(ViewTest fn, void* data);
  TView* LastSubViewThat(ViewTest fn, void* data);
  template <class F>
  void EachSubViewDo(F&& f) {
    EachSubView([](TView* v, void* d) { (*static_cast<F*>(d))(v); }, &f);
  }
  int32_t CountSubViews() const { return fSubViews ? fSubViews->GetSize() : 0; }
  TView* SubViewAt(int32_t index) const { return static_cast<TView*>(fSubViews->At(index)); }

  bool ContainsPoint(LongPoint point) const;
  bool IsFocused() const;
  bool IsFocusedAndVisible();
  void ReleaseFocus() override;
  ZN_CPoint FocusOrigin() const override;
  LongRect GetExtent() const { return {0, 0, fSize.h, fSize.v}; }
  LongRect GetFrameRect() const { return {fLocation.h, fLocation.v, fLocation.h + fSize.h, fLocation.v + fSize.v}; }
  void InvalidateExtent();
  void InvalidateLongRect(const LongRect& rect);
  void ComputeSize(LongPoint& size) const;
  void AdjustSize();
  void ForceRedraw();
  void SetEnabled(bool enabled, bool redraw);
  void DeleteViewOrDocument();
  // A view rectangle in port coordinates (minus the focus origin).
  ZN_CRect ToPortRect(const LongRect& rect) const;

  // Called by a host window that is going away first.
  void HostWindowGone() { fHostWindow = nullptr; }

  TOwlView* fHostWindow = nullptr;
  TView* fSuperView = nullptr;
  TObjectList* fSubViews = nullptr;
  TShellDocument* fDocument = nullptr;
  LongPoint fLocation;
  LongPoint fSize;
  int32_t fVDeterminer = kSizeFixed;
  int32_t fHDeterminer = kSizeFixed;
  int16_t fActivationState = kNeverActivated;
  uint32_t fIdentifier = 0;
  bool fShown = false;
  bool fEnabled = false;
  TWindowPort* fPort = nullptr;  // owned

protected:
  // The port over the host window (made even when there is no window).
  void MakePortForHost();
};

// The focus origin of the port layer: (0, 0) after a view focused itself.
LongPoint GetFocusOrigin();
void SetFocusOrigin(LongPoint origin);
// The view whose port and clip are current for drawing, or null.
TView* FocusedView();
