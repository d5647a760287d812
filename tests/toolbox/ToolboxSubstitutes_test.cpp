/*
 * Covers toolbox substitutes: cursor lookup across a chain of resource libraries, invalidation of
 * the current port's window, NewString's fixed-size copy, and TStringCollector's empty strings.
 * The cursor tests share a two-library chain built by CursorLibraries.
 */
#include "ToolboxSubstitutes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "CursorRef.h"
#include "GrafPort.h"
#include "QDRect.h"
#include "ResourceLibraries.h"
#include "TCollection.h"
#include "platform/application.h"
#include "platform/cursor.h"
#include "platform/cwnd.h"

using namespace platform;

namespace {

// kndll first (it has cursor 11 but neither 20, 26020, 500 nor 26500), the crafted library second.
ScopedResourceLibraries CursorLibraries() {
  // The chain is given two libraries and a null third.
  return ScopedResourceLibraries(GetResourceLibrary1(), LoadLibrary("kntoolboxres"), nullptr);
}

TEST(GetCursor, FallsBackToThePartnerNumberInTheWholeChainThenToTheArrow) {
  auto libraries = CursorLibraries();
  struct Case {
    int16_t asked, found;
    POINT hotspot;
  };
  // 20 and 26500 are missing, so their partners, 26000 apart, are used (26020 and 500); 11 is
  // found directly. The hotspot confirms which cursor was loaded.
  for (Case c : {Case{20, 26020, {1, 2}}, Case{26500, 500, {5, 6}}, Case{11, 11, {15, 15}}}) {
    CursorRef record;
    GetCursor(record, c.asked);
    EXPECT_EQ(record.Number(), c.found) << c.asked;
    EXPECT_FALSE(record.IsStandardArrow()) << c.asked;
    EXPECT_EQ(CursorHotspot(record.Cursor()), c.hotspot) << c.asked;
  }
  CursorRef missing;
  missing.SetId(11);
  // Neither 21 nor its partner exists, so the record's id 11 is replaced by 0 and the standard
  // arrow.
  GetCursor(missing, 21);
  EXPECT_EQ(missing.Number(), 0);
  EXPECT_TRUE(missing.IsStandardArrow());
  EXPECT_EQ(missing.Cursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST(GetCursor, LoadCursorFromAppSearchesEveryLibraryAndSharesTheHandle) {
  auto libraries = CursorLibraries();
  HCURSOR second = LoadCursorFromApp(500);
  ASSERT_NE(second, nullptr);
  // A second lookup answers the same handle rather than a new one.
  EXPECT_EQ(LoadCursorFromApp(500), second);
  EXPECT_NE(LoadCursorFromApp(11), nullptr);
  EXPECT_EQ(LoadCursorFromApp(77), nullptr);
  EXPECT_EQ(LoadCursorFromApp(0), nullptr);
  // 0, an unknown number and one beyond 16 bits all give null.
  EXPECT_EQ(LoadCursorFromApp(70000), nullptr);
}

TEST(UpdateArea, InvalRectAndValidRectChangeTheCurrentWindowsOnlyAndPortWindowsShowAndHide) {
  InitApplication(0, nullptr);
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "inval", WS_POPUP | WS_VISIBLE, 10, 10, 50, 40, nullptr, 0));
  UpdateWindow(window.m_hWnd);
  RECT update;
  // With no port set, nothing is invalidated.
  InvalRect(RectFromLTRB(5, 5, 15, 15));  // no current window
  EXPECT_FALSE(GetUpdateRect(window.m_hWnd, &update, FALSE));
  TWindowPort port(&window);
  SetPort(&port);
  // A rectangle wholly outside the 50 by 40 window adds no update area.
  InvalRect(RectFromLTRB(60, 50, 90, 80));  // outside the window
  EXPECT_FALSE(GetUpdateRect(window.m_hWnd, &update, FALSE));
  InvalRect(RectFromLTRB(5, 5, 15, 15));
  ASSERT_TRUE(GetUpdateRect(window.m_hWnd, &update, FALSE));
  EXPECT_EQ(update, (RECT{5, 5, 15, 15}));
  // Validating the whole client area clears the update area.
  ValidRect(RectFromLTRB(0, 0, 50, 40));
  EXPECT_FALSE(GetUpdateRect(window.m_hWnd, &update, FALSE));
  HideWindow(&port);
  EXPECT_FALSE(window.IsWindowVisible());
  MacShowWindow(&port);
  EXPECT_TRUE(window.IsWindowVisible());
  // A null port is tolerated.
  HideWindow(nullptr);
  SetPort(nullptr);
  window.DestroyWindow();
}

TEST(NewString, IsA256ByteCopyOfTheString) {
  const Str255 text = Str255::FromCString("Pendulum");
  Handle h = NewString(text);
  ASSERT_NE(h, nullptr);
  // The handle is always 256 bytes, however short the string.
  EXPECT_EQ(GetHandleSize(h), 256);
  EXPECT_EQ(std::memcmp(*h, text.AsStringPtr(), 256), 0);
  DisposeHandle(h);
}

TEST(TStringCollector, AddsEmptyStringsOnlyWhenItHasAList) {
  TStringCollector without;
  // Without a list, AddString answers 0 and adds nothing.
  EXPECT_EQ(without.AddString(), 0);
  TStringCollector with;
  auto* list = new TElementArray;
  list->IElementArray(2, sizeof(Ptr));
  with.SetList(list);
  // With a list, each call answers 1 and appends a 256-byte zeroed string.
  EXPECT_EQ(with.AddString(), 1);
  EXPECT_EQ(with.AddString(), 1);
  ASSERT_EQ(list->GetSize(), 2);
  Ptr second = nullptr;
  list->GetElementsAt(2, &second, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second[0], 0) << "an empty string";
  EXPECT_EQ(second[255], 0);
}  // the holder frees its strings and its list

}  // namespace
