// Moving and sizing port windows, the system metrics they use, and restoring
// the window of an object through the registered owner services.
#include <gtest/gtest.h>

#include "GrafPort.h"
#include "SystemMetrics.h"
#include "TObject.h"
#include "TOwnerServices.h"
#include "platform/application.h"

using namespace platform;

namespace {

// A view class with its own class id; FakeTWindow derives from it so that sizing can tell the two
// apart.
class FakeView : public TObject {
  ZN_CLASS_ID(TObject, 300)
};
class FakeTWindow : public FakeView {
  ZN_CLASS_ID(FakeView, 336)
};

// A host window as the window toolkit makes them, with its two flags.
class FakeHost : public CWnd, public TPortWindowHost {
public:
  // When either flag is off, the matching move or size call leaves the window unchanged.
  bool MoveSyncEnabled() const override { return moveSync; }
  bool SizeSyncEnabled() const override { return sizeSync; }
  const TObject* HostedView() const override { return view; }
  bool moveSync = true, sizeSync = true;
  const TObject* view = nullptr;
};

RECT ScreenRectOf(const CWnd& w) {
  RECT r;
  w.GetWindowRect(&r);
  return r;
}

class PortWindows : public ::testing::Test {
protected:
  void SetUp() override {
    InitApplication(0, nullptr);
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300, nullptr, 0));
    // The popup parent has no border, so the child's position is in parent coordinates; on screen
    // it starts at (110, 70) and is 60 by 40.
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_CHILD | WS_VISIBLE, 10, 20, 60, 40, parent.m_hWnd, 1));
    SystemMetrics::Load();
  }
  void TearDown() override {
    parent.DestroyWindow();
    SystemMetrics::Load();
  }
  CWnd parent;
  FakeHost host;
};

TEST_F(PortWindows, MovingKeepsTheClientSizeAndHonoursTheMoveFlag) {
  TWindowPort port(&host);
  MacMoveWindow(&port, 30, 35, true);
  // Moving to (30, 35) in parent coordinates gives screen (130, 85); the 60 by 40 size is kept, so
  // the right and bottom are 190 and 125.
  EXPECT_EQ(ScreenRectOf(host), (RECT{130, 85, 190, 125}));
  host.moveSync = false;
  MacMoveWindow(&port, 0, 0, true);
  EXPECT_EQ(ScreenRectOf(host), (RECT{130, 85, 190, 125}));
}

TEST_F(PortWindows, SizingKeepsThePlaceAndAddsFrameAndCaptionForATWindow) {
  TWindowPort port(&host);
  FakeView plain;
  host.view = &plain;
  MacSizeWindow(&port, 80, 50, true);
  // The top-left stays at (110, 70) and the size becomes exactly 80 by 50 because a plain view
  // gets no frame or caption added.
  EXPECT_EQ(ScreenRectOf(host), (RECT{110, 70, 190, 120}));
  FakeTWindow window;
  host.view = &window;
  SystemMetrics::cxFrame = 4;
  SystemMetrics::cyFrame = 3;
  SystemMetrics::cyCaption = 18;
  MacSizeWindow(&port, 80, 50, true);
  EXPECT_EQ(ScreenRectOf(host), (RECT{110, 70, 198, 144}));  // 80 + 2 x 4 wide, 50 + 18 + 2 x 3 high
  host.sizeSync = false;
  MacSizeWindow(&port, 10, 10, true);
  EXPECT_EQ(ScreenRectOf(host), (RECT{110, 70, 198, 144}));
}

TEST_F(PortWindows, WindowsThatHostNoViewAndPortsWithoutWindowsAreLeftAlone) {
  // The parent is not a TPortWindowHost, so both calls leave it where it is.
  TWindowPort plainPort(&parent);
  MacMoveWindow(&plainPort, 0, 0, true);
  MacSizeWindow(&plainPort, 10, 10, true);
  EXPECT_EQ(ScreenRectOf(parent), (RECT{100, 50, 500, 350}));
  GrafPort alone;
  MacMoveWindow(&alone, 0, 0, true);
  MacSizeWindow(&alone, 10, 10, true);
  // A port without a window, and a null port, are both accepted without effect.
  MacMoveWindow(nullptr, 0, 0, true);
  MacSizeWindow(nullptr, 10, 10, true);
}

TEST(SystemMetrics, LoadReadsThePlatformAndRefreshOneDropsCaptionAndSizeBox) {
  InitApplication(0, nullptr);
  SystemMetrics::Load();
  EXPECT_EQ(SystemMetrics::cxScreen, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(SystemMetrics::cxVScroll, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(SystemMetrics::cySize, GetSystemMetrics(SM_CYSIZE));
  EXPECT_GT(SystemMetrics::cySize, 0);
  SystemMetrics::cyCaption = 18;
  // Refresh(0) reloads the caption height from the platform, while Refresh(1) sets the caption and
  // size-box metrics to 0 and keeps the screen size.
  SystemMetrics::Refresh(0);
  EXPECT_EQ(SystemMetrics::cyCaption, GetSystemMetrics(SM_CYCAPTION));
  SystemMetrics::cyCaption = 18;
  SystemMetrics::Refresh(1);
  EXPECT_EQ(SystemMetrics::cyCaption, 0);
  EXPECT_EQ(SystemMetrics::cxSize, 0);
  EXPECT_EQ(SystemMetrics::cySize, 0);
  EXPECT_EQ(SystemMetrics::cxScreen, GetSystemMetrics(SM_CXSCREEN));
  // Load again so the overwritten metrics don't carry into later tests.
  SystemMetrics::Load();
}

// The shell's answers about objects, standing in for its views and documents.
class FakeOwnerServices : public TOwnerServices {
public:
  HWND WindowOfOwner(TObject* owner) override { return owner == owned ? window : nullptr; }
  Str255 OwnerDocumentTitle(TObject* object) override {
    return object == owned ? Str255::FromCString("Pendulum.ql") : Str255();
  }
  TObject* owned = nullptr;
  HWND window = nullptr;
};

// Clears the registration when it leaves scope, so a later test never sees services that have
// already been destroyed.
struct Registered {
  explicit Registered(TOwnerServices* s) { SetOwnerServices(s); }
  ~Registered() { SetOwnerServices(nullptr); }
};

TEST(OwnerServices, RestoreAndTitleGoThroughTheRegisteredServicesElseDoNothing) {
  InitApplication(0, nullptr);
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "doc", WS_POPUP | WS_VISIBLE, 20, 30, 120, 90, nullptr, 0));
  frame.ShowWindow(SW_MAXIMIZE);
  FakeView object, stranger;
  RestoreWindowOf(&object);
  EXPECT_TRUE(IsZoomed(frame.m_hWnd)) << "nothing registered";
  EXPECT_EQ(OwnerNameString(&object).Length(), 0);
  {
    FakeOwnerServices services;
    services.owned = &object;
    services.window = frame.m_hWnd;
    Registered r(&services);
    // A null object and an object the services do not own both leave the frame maximised.
    RestoreWindowOf(nullptr);
    RestoreWindowOf(&stranger);
    EXPECT_TRUE(IsZoomed(frame.m_hWnd));
    RestoreWindowOf(&object);
    EXPECT_FALSE(IsZoomed(frame.m_hWnd));
    // Restoring returns the frame to its 120 by 90 size at (20, 30).
    EXPECT_EQ(ScreenRectOf(frame), (RECT{20, 30, 140, 120})) << "restored to its size before maximising";
    EXPECT_STREQ(OwnerNameString(&object).CString(), "Pendulum.ql");
    EXPECT_EQ(OwnerNameString(&stranger).Length(), 0);
    EXPECT_EQ(OwnerNameString(nullptr).Length(), 0);
  }
  frame.DestroyWindow();
}

}  // namespace
