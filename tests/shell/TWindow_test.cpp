/*
 * Tests windows in their hosted setting: activation on click, the close command and its save
 * question, ownership by the application or a document, resizing through the host, end-of-session
 * queries and size limits. A second group covers the palette window classes, including class
 * membership, creation by four-character code, retargeting on activation, and target-chain
 * relinking when the target view changes. WindowDocument records the windows attached to it and
 * supplies a title, and ClickAt builds a single-click event for a host window. Each test builds
 * its RecordingApp before any hosted window.
 */
#include <gtest/gtest.h>

#include "ClassRegistry.h"
#include "TPaletteWindow.h"
#include "TToolboxEvent.h"
#include "ViewFixture.h"

using namespace platform;

namespace {

class WindowDocument : public FakeDocument {
public:
  // Windows attach to and detach from the document through these two methods, and the tests count
  // the result.
  void AddWindow(TShellWindow* window) override { windows.push_back(window); }
  void RemoveWindow(TShellWindow* window) override { std::erase(windows, window); }
  std::string GetTitle() const override { return title; }
  std::vector<TShellWindow*> windows;
  std::string title = "Pendulum";
};

// Only the window, the point and a click count of 1 are filled in.
TToolboxEvent ClickAt(HWND window, int x, int y) {
  TToolboxEvent event;
  event.window = window;
  event.record.where = SetPt(static_cast<int16_t>(x), static_cast<int16_t>(y));
  event.clickCount = 1;
  return event;
}

TEST(Window, AClickOnAnInactiveWindowOnlyActivatesIt) {
  RecordingApp app;
  HostedWindow first, second;
  ShowWindow(first.host->m_hWnd, SW_SHOW);
  ShowWindow(second.host->m_hWnd, SW_SHOW);
  // Moves the second window to x=400, clear of the first, which spans x=10 to 350.
  second.parent.MoveWindow(400, 10, 340, 240);
  auto* pane = first.AddView(first.window, {0, 0}, {300, 200});
  first.window->Activate(false);
  second.window->Activate(true);
  ASSERT_EQ(app.ActiveWindow(), second.window);

  TToolboxEvent event = ClickAt(first.host->m_hWnd, 20, 20);
  TCommand* command = nullptr;
  // While the window is inactive the click returns false and reaches no view. After activation the
  // same event reaches the pane, and the other window is deactivated.
  EXPECT_FALSE(first.window->HandleMouseDown({20, 20}, &event, {0, 0}, command));
  EXPECT_TRUE(pane->clicks.empty());
  first.window->Activate(true);
  EXPECT_FALSE(second.window->fActive);
  EXPECT_EQ(app.ActiveWindow(), first.window);
  EXPECT_EQ(app.GetTarget(), first.window);
  EXPECT_TRUE(first.window->HandleMouseDown({20, 20}, &event, {0, 0}, command));
  EXPECT_EQ(pane->clicks.size(), 1u);
}

TEST(Window, CloseCommandAsksTheDocumentToSave) {
  RecordingApp app;
  WindowDocument document;
  // Creating the window attaches it to the document; it takes its title from the document and
  // hands unhandled events on to it.
  HostedWindow hosted(&document);
  EXPECT_EQ(document.windows.size(), 1u);
  EXPECT_EQ(hosted.window->GetTitle(), "Pendulum");
  EXPECT_EQ(hosted.window->GetNextHandler(), &document);

  // Both a cancelled and an accepted save ask the question, but only the accepted one closes,
  // giving two questions and one close; the close command cannot be undone.
  for (bool cancel : {true, false}) {
    document.cancelSave = cancel;
    TCommand* close = hosted.window->DoMenuCommand(TWindow::kCloseCommand);
    ASSERT_TRUE(IsMemberOfClass(close, TCloseWindowCommand::kClassId));
    EXPECT_EQ(close->fCanUndo, 0);
    close->DoIt();
    delete close;
  }
  EXPECT_EQ(document.saveQuestions, 2);
  EXPECT_EQ(document.closes, 1);
}

TEST(Window, WithoutADocumentTheWindowIsTheApplicationsAndClosesItself) {
  RecordingApp app;
  HostedWindow hosted;
  // Without a document the window is in the application's window list.
  EXPECT_TRUE(app.GetWindowList()->Contains(hosted.window));
  hosted.window->Open();
  EXPECT_TRUE(hosted.window->IsShown());
  // Open on a shown window neither moves nor resizes it.
  hosted.window->Resize(250, 150, false);
  RECT client;
  GetClientRect(hosted.host->m_hWnd, &client);  // the host follows the window's own resize
  EXPECT_EQ(client.right, 250);
  EXPECT_EQ(client.bottom, 150);
  hosted.window->Open();
  EXPECT_EQ(hosted.window->fSize, (LongPoint{250, 150}));

  // The host's close box goes the command route.
  hosted.window->CloseWithDocument();
  EXPECT_FALSE(hosted.window->IsShown());
  EXPECT_FALSE(hosted.window->fActive);

  WindowDocument document;
  // A document moves the window from the application's list to the document's, and deleting the
  // window detaches it. The pointer is cleared so the fixture's destructor does not delete it
  // again.
  hosted.window->SetDocument(&document);
  EXPECT_FALSE(app.GetWindowList()->Contains(hosted.window));
  EXPECT_EQ(document.windows.size(), 1u);
  EXPECT_EQ(hosted.window->GetTitle(), "Pendulum");
  delete hosted.window;
  hosted.window = nullptr;
  EXPECT_TRUE(document.windows.empty());
}

TEST(Window, HostResizeReachesTheWindowExceptWhileRecordingVideo) {
  RecordingApp app;
  HostedWindow hosted;
  auto* pane = hosted.AddView(hosted.window, {0, 0}, {300, 200}, TView::kSizeSameAsSuperView,
                              TView::kSizeSameAsSuperView);
  // The pane is same-as-superview on both axes, so a host resize to 320 by 240 reaches both the
  // window and the pane.
  MoveWindow(hosted.host->m_hWnd, 0, 0, 320, 240, TRUE);
  EXPECT_EQ(hosted.window->fSize, (LongPoint{320, 240}));
  EXPECT_EQ(pane->fSize, (LongPoint{320, 240}));

  // While video recording is on, the host resize to 200 by 100 does not reach the window.
  SetVideoRecording(true);
  MoveWindow(hosted.host->m_hWnd, 0, 0, 200, 100, TRUE);
  SetVideoRecording(false);
  EXPECT_EQ(hosted.window->fSize, (LongPoint{320, 240}));
}

TEST(Window, EndOfSessionAsksWhetherTheWindowMayClose) {
  RecordingApp app;
  HostedWindow hosted;
  auto* pane = hosted.AddView(hosted.window, {0, 0}, {50, 50});
  // Answers TRUE while the window is closable and FALSE once fClosable is cleared. A pane's host
  // gives the same answer as the window's host.
  EXPECT_EQ(SendMessage(hosted.host->m_hWnd, WM_QUERYENDSESSION, 0, 0), TRUE);
  hosted.window->fClosable = false;
  EXPECT_EQ(SendMessage(hosted.host->m_hWnd, WM_QUERYENDSESSION, 0, 0), FALSE);
  // A pane's host asks the window's host.
  EXPECT_EQ(SendMessage(pane->GetHostWindow()->m_hWnd, WM_QUERYENDSESSION, 0, 0), FALSE);
}

TEST(Window, MinMaxInfoKeepsTheSizeLimits) {
  RecordingApp app;
  HostedWindow hosted;
  // The min and max track sizes take the set limits, replacing the 5000 start value, and the
  // maximised width is at least the minimum.
  hosted.window->SetSizeLimits(ZN_CPoint(120, 80), ZN_CPoint(600, 400));
  MINMAXINFO info{};
  info.ptMaxTrackSize = {5000, 5000};
  SendMessage(hosted.host->m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 120);
  EXPECT_EQ(info.ptMinTrackSize.y, 80);
  EXPECT_EQ(info.ptMaxTrackSize.x, 600);
  EXPECT_EQ(info.ptMaxTrackSize.y, 400);
  EXPECT_GE(info.ptMaxSize.x, 120);
}

}  // namespace

namespace {

TEST(PaletteWindows, ClassChainAndPaletteByCode) {
  RecordingApp app;
  TZNWindow window;
  // TZNWindow reports membership in each of these class ids.
  for (int16_t id : {449, 448, 395, 393, 336, 340}) EXPECT_TRUE(window.IsMemberClass(id)) << id;
  // Registration and then building the class table come before creation by four-character code;
  // the palette made has class id 393, one of the ids above.
  TPaletteWindow::Register();
  BuildClassTable();
  TObject* made = NewObjectByFourCC(FourCC("pltt"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), 393);
  // The made window is handed to the fixture, which initialises it and deletes it at the end.
  HostedWindow hosted(nullptr, 200, 100, static_cast<TWindow*>(made));
  EXPECT_TRUE(app.GetWindowList()->Contains(made));
}

TEST(PaletteWindows, RetargetingWindowReinstallsItsTargetWhenActivatedAgain) {
  RecordingApp app;
  HostedWindow hosted(nullptr, 200, 100, new TRetargetingWindow);
  ShowWindow(hosted.host->m_hWnd, SW_SHOW);
  auto* pane = hosted.AddView(hosted.window, {0, 0}, {50, 50});
  hosted.window->SetTargetView(pane);
  hosted.window->Activate(true);
  EXPECT_EQ(app.GetTarget(), pane);
  // After the application's target is set back to the window, activating again reinstalls the pane
  // as target.
  app.SetTarget(hosted.window);
  hosted.window->Activate(true);
  EXPECT_TRUE(hosted.window->fActive);
  EXPECT_EQ(app.GetTarget(), pane);
}

TEST(PaletteWindows, ZNWindowShowActivatesAndRelinksTheTargetChain) {
  RecordingApp app;
  HostedWindow hosted(nullptr, 200, 100, new TZNWindow);
  auto* window = hosted.window;
  auto* pane = hosted.AddView(window, {0, 0}, {50, 50});
  auto* other = hosted.AddView(window, {50, 0}, {50, 50});
  // Showing activates the window, and hiding leaves it active.
  window->Show(true, false);
  EXPECT_TRUE(window->fActive);
  window->Show(false, false);
  EXPECT_TRUE(window->fActive);

  // A handler in front of the old target view moves in front of the new one.
  window->Activate(true);
  window->SetTargetView(pane);
  TEventHandler attached;
  attached.SetNextHandler(pane);
  app.SetTarget(&attached);
  window->SetTargetView(other);
  EXPECT_EQ(attached.GetNextHandler(), other);
  // The same view again changes nothing.
  window->SetTargetView(other);
  EXPECT_EQ(attached.GetNextHandler(), other);
  // A handler is never linked to itself: the new view keeps its own next handler.
  window->SetTargetView(pane);
  other->SetNextHandler(pane);
  app.SetTarget(other);
  window->SetTargetView(other);
  EXPECT_EQ(other->GetNextHandler(), pane);
  // The target is reset to the application's handler part before teardown.
  app.SetTarget(app.GetHandlerPart());
}

}  // namespace
