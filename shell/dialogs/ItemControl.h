// How the items make their control windows from their records: the rectangle
// form from an item record in pixels, or the template form that takes over the
// dialog template's control with the record's id.
#pragma once

#include <type_traits>

#include "TDialogItem.h"
#include "TMacControl.h"
#include "ZNException.h"

// The rectangle form: the control made from the record and created at once (a refused creation
// leaves the control without a window, for CreatePendingControls to retry). A static text has no
// id, a combo box no title, and a push button made so is never the default button.
template <class Control>
inline void MakeSimpleControl(TDialogItem& item, platform::CWnd* dialog, const TItemRecord& record,
                              const ZN_CRect& pixels) {
  const auto width = static_cast<int16_t>(pixels.right - pixels.left);
  const auto height = static_cast<int16_t>(pixels.bottom - pixels.top);
  Control* control;
  if constexpr (std::is_same_v<Control, TMacStatic>)
    control = new Control(dialog, &item, record.title.Text(), pixels.left, pixels.top, width, height);
  else if constexpr (std::is_same_v<Control, TMacCombobox>)
    control = new Control(dialog, &item, record.controlId, pixels.left, pixels.top, width, height, record.style);
  else if constexpr (std::is_same_v<Control, TMacButton>)
    control = new Control(dialog, &item, record.controlId, record.title.Text(), pixels.left, pixels.top, width,
                          height, false);
  else
    control = new Control(dialog, &item, record.controlId, record.title.Text(), pixels.left, pixels.top, width,
                          height);
  control->SetStyle(record.style);
  item.SetControl(control);
  control->Create();
}

// Takes over the template's control with the record's id; `tolerant` drops a failure and leaves no control.
template <class Control>
inline void AttachSimpleControl(TDialogItem& item, platform::CWnd* dialog, TItemCursor& cursor, bool tolerant) {
  const TItemRecord record = ReadItemRecord(cursor);
  item.fControlId = record.controlId;
  const int16_t error = ErrorOfFailure([&] { item.SetControl(new Control(dialog, record.controlId, &item)); });
  if (error != 0 && !tolerant) Failure(error, 0);
}

