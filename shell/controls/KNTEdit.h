// The plain edit control of a text view, and the request both edit controls
// of a text view are set up from.
#pragma once

#include <cstdint>

#include "ZN_CRect.h"
#include "platform/edit.h"

class TTextView;
class TObject;

// What the caller fills in for a text view's control.
struct TEditCreationRequest {
  platform::CWnd* parent = nullptr;
  TTextView* hostView = nullptr;
  int16_t controlId = 0;
  const char* text = nullptr;        // the rich edit's
  const ZN_CRect* rect = nullptr;    // top, left, bottom, right
  int16_t multiLine = 0;             // the plain edit's
  int16_t alignment = 0;             // the rich edit's: -1 right, 0 centred, other left
  int16_t requestResize = 0;         // the rich edit's
  TObject* owner = nullptr;          // the rich edit's: whose world view hears when editing ends
};

class KNTEdit : public platform::CEdit {
  DECLARE_DYNCREATE(KNTEdit)

public:
  KNTEdit() = default;
  KNTEdit(platform::CWnd* parent, int16_t controlId, int left, int top, int width, int height, bool multiLine);

  virtual void SetUp(const TEditCreationRequest& request);
  virtual int16_t IsPlainEditControl() const { return 1; }
  virtual bool CreateControl();
  void PostNcDestroy() override { delete this; }

  platform::CWnd* fParent = nullptr;
  platform::DWORD fStyle = 0;
  int16_t fControlId = 0;
  platform::RECT fRect{0, 0, 0, 0};
  int32_t fMultiLine = 0;
  TTextView* fHostView = nullptr;

private:
  void SetStyle();
};
