/*
 * Maps each item kind of a "fltr" entry to its item class id, the property kind that class sets
 * and a maker that allocates the item and runs its initialiser. FindItemKind scans the table, and
 * the caller uses the entry's maker to build the item from the cursor.
 */
#include "DialogItemKinds.h"

#include "SimpleDialogItems.h"
#include "TLinkedRadioItem.h"
#include "TGridItem.h"
#include "TColorPopupItem.h"
#include "TMenuPopupItem.h"
#include "TNumberField.h"
#include "TSliderItem.h"
#include "TTextFieldItem.h"
#include "ZNException.h"

namespace {

// The initialiser is a template argument, so each table row gets its own maker with no virtual
// call. A ZNException* thrown by the initialiser frees the half-built item and is rethrown
// unchanged; on success the caller owns the item.
template <class T, void (T::*Initialise)(platform::CWnd*, uint32_t, TItemCursor&)>
TDialogItem* MakeItemOfKind(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  auto* item = new T;
  try {
    (item->*Initialise)(dialog, identifier, cursor);
  } catch (ZNException*) {
    delete item;
    throw;
  }
  return item;
}

// Rows are kind, class id, property kind and maker; each kind appears once, and several classes
// may share a property kind, as kinds 3 and 4 both set 1005.
constexpr TItemKind kItemKinds[] = {
    {1, 490, 1003, MakeItemOfKind<TTextFieldItem, &TTextFieldItem::ITextFieldItem>},
    {2, 491, 1004, MakeItemOfKind<TIntegerFieldItem, &TIntegerFieldItem::IIntegerFieldItem>},
    {3, 617, 1005, MakeItemOfKind<TNumberField, &TNumberField::INumberField>},
    {4, 620, 1005, MakeItemOfKind<TOptionalNumberField, &TOptionalNumberField::IOptionalNumberField>},
    {5, 618, 1006, MakeItemOfKind<TPlainNumberField, &TPlainNumberField::IPlainNumberField>},
    {6, 619, 1006, MakeItemOfKind<TLinkedNumberField, &TLinkedNumberField::ILinkedNumberField>},
    {7, 304, 13, MakeItemOfKind<TStaticTextItem, &TStaticTextItem::IStaticTextItem>},
    {16, 298, 11, MakeItemOfKind<TPopupItem, &TPopupItem::IPopupItem>},
    {17, 544, 11, MakeItemOfKind<TMenuPopupItem, &TMenuPopupItem::IMenuPopupItem>},
    {18, 548, 1011, MakeItemOfKind<TPopupPropertyItem, &TPopupPropertyItem::IPopupPropertyItem>},
    {19, 545, 1015, MakeItemOfKind<TPopupSettingItem, &TPopupSettingItem::IPopupSettingItem>},
    {20, 547, 1010, MakeItemOfKind<TPopupCommandItem, &TPopupCommandItem::IPopupCommandItem>},
    {21, 549, 1012, MakeItemOfKind<TColorPopupItem, &TColorPopupItem::IColorPopupItem>},
    {22, 551, 1011, MakeItemOfKind<TLinePopupItem, &TLinePopupItem::ILinePopupItem>},
    {23, 550, 1011, MakeItemOfKind<TPatternPopupItem, &TPatternPopupItem::IPatternPopupItem>},
    {32, 301, 1002, MakeItemOfKind<TRadioItem, &TRadioItem::IRadioItem>},
    {33, 492, 1002, MakeItemOfKind<TLinkedRadioItem, &TLinkedRadioItem::ILinkedRadioItem>},
    {34, 493, 1002, MakeItemOfKind<TBitmapRadioItem, &TBitmapRadioItem::IBitmapRadioItem>},
    {48, 300, 1001, MakeItemOfKind<TCheckBoxItem, &TCheckBoxItem::ICheckBoxItem>},
    {54, 303, 3, MakeItemOfKind<TButtonItem, &TButtonItem::IButtonItem>},
    {55, 494, 1013, MakeItemOfKind<TObjectButtonItem, &TObjectButtonItem::IObjectButtonItem>},
    {64, 542, -1, MakeItemOfKind<TValueGridItem, &TValueGridItem::IValueGridItem>},
    {80, 299, 0, MakeItemOfKind<TClusterItem, &TClusterItem::IClusterItem>},
    {96, 623, -1, MakeItemOfKind<TSliderItem, &TSliderItem::ISliderItem>},
};

}  // namespace

// A linear scan of the table; the answer points into the static table and stays valid for the
// whole run.
const TItemKind* FindItemKind(int16_t kind) {
  for (const TItemKind& entry : kItemKinds)
    if (entry.kind == kind) return &entry;
  return nullptr;
}
