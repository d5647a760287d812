#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/button.h"
#include "platform/dialog.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/screen_image.h"
#include "platform/win_app.h"

using namespace platform;

namespace {

// A dialog whose initialisation runs what the test gives it (injected keys, checks).
class ScriptedDialog : public CDialog {
 public:
  ScriptedDialog(LPCSTR name, std::function<void(ScriptedDialog&)> script, CWnd* parent = nullptr)
      : CDialog(name, parent), script_(std::move(script)) {}
  std::vector<std::string> log;
  std::function<void()> onCancel;

 protected:
  BOOL OnInitDialog() override {
    log.push_back("init");
    if (script_) script_(*this);
    return TRUE;
  }
  void OnOK() override {
    log.push_back("ok");
    CDialog::OnOK();
  }
  void OnCancel() override {
    if (onCancel) onCancel();
    CDialog::OnCancel();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYUP && wParam == VK_RETURN) log.push_back("keyup");
    return CDialog::WindowProc(message, wParam, lParam);
  }

 private:
  std::function<void(ScriptedDialog&)> script_;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib = LoadLibrary("kntestres");
    ASSERT_NE(lib, nullptr);
    AfxSetResourceHandle(lib);
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    FreeLibrary(lib);
  }
  HMODULE lib = nullptr;
};

// A key pressed and released in the dialog (its focus is given only after initialisation).
void Key(HWND dialog, int vk) {
  HWND over = GetDlgItem(dialog, 10);
  SetFocus(over);
  InjectKeyInput(over, vk, true, "");
  InjectKeyInput(over, vk, false, "");
}

TEST_F(DialogTest, ATemplateWithEveryControlLaysOutInDialogUnitsAndTabsInItsOrder) {
  ScriptedDialog d("EVERY", nullptr);
  ASSERT_TRUE(d.Create()) << LastDialogError();
  EXPECT_EQ(d.log, (std::vector<std::string>{"init"}));
  EXPECT_EQ(d.GetWindowText(), "Every control");
  // Dialog units: x by a quarter, y by an eighth of the font's base units.
  RECT units{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(d.m_hWnd, &units));
  ASSERT_GT(units.right, 3);
  ASSERT_GT(units.bottom, 8);
  RECT client;
  d.GetClientRect(&client);
  EXPECT_EQ(client.right, 200 * units.right / 4);
  EXPECT_EQ(client.bottom, 120 * units.bottom / 8);
  RECT ok;
  GetWindowRect(GetDlgItem(d.m_hWnd, IDOK), &ok);
  POINT corner{ok.left, ok.top};
  ScreenToClient(d.m_hWnd, &corner);
  EXPECT_EQ(corner.x, 90 * units.right / 4);
  EXPECT_EQ(corner.y, 100 * units.bottom / 8);
  EXPECT_EQ(ok.right - ok.left, 50 * units.right / 4);
  // The standard font's units answer the same for the same size.
  EXPECT_EQ(LOWORD(GetDialogBaseUnits()), units.right);
  EXPECT_EQ(HIWORD(GetDialogBaseUnits()), units.bottom);
  // The first tab stop has the focus; Tab goes through the tab stops in template order and round.
  std::vector<int> order{GetDlgCtrlID(GetFocus())};
  for (int i = 0; i < 5; ++i) {
    MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessage(d.m_hWnd, &msg));
    order.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(order, (std::vector<int>{10, 12, 14, 1, 2, 10}));
  // An arrow in the radio group moves to the other button and checks it.
  SetFocus(GetDlgItem(d.m_hWnd, 12));
  MSG down{GetFocus(), WM_KEYDOWN, VK_DOWN, 0, 0, {}};
  IsDialogMessage(d.m_hWnd, &down);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 13);
  EXPECT_EQ(SendMessage(GetDlgItem(d.m_hWnd, 13), BM_GETCHECK, 0, 0), BST_CHECKED);
  // Escape cancels: a modeless dialog is destroyed.
  MSG escape{GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  IsDialogMessage(d.m_hWnd, &escape);
  EXPECT_EQ(d.m_hWnd, nullptr);
}

TEST_F(DialogTest, DoModalAnswersTheButtonAndReturnSendsOkBeforeTheKeyUp) {
  ScriptedDialog ret("EVERY", [](ScriptedDialog& d) { Key(d.m_hWnd, VK_RETURN); });
  EXPECT_EQ(ret.DoModal(), IDOK);
  EXPECT_EQ(ret.log, (std::vector<std::string>{"init", "ok"}));  // the dialog ended at the key's press
  ScriptedDialog esc("EVERY", [](ScriptedDialog& d) { Key(d.m_hWnd, VK_ESCAPE); });
  EXPECT_EQ(esc.DoModal(), IDCANCEL);
  ScriptedDialog click("EVERY", [](ScriptedDialog& d) {
    HWND cancel = GetDlgItem(d.m_hWnd, IDCANCEL);
    InjectMouseInput(cancel, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
    InjectMouseInput(cancel, WM_LBUTTONUP, 3, 3, 0);
  });
  EXPECT_EQ(click.DoModal(), IDCANCEL);
  EXPECT_EQ(click.m_hWnd, nullptr);
}

TEST_F(DialogTest, AnOwnerIsDisabledWhileItsModalDialogShows) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0));
  bool ownerEnabled = true;
  ScriptedDialog d("EVERY", [](ScriptedDialog& self) { Key(self.m_hWnd, VK_ESCAPE); }, &owner);
  d.onCancel = [&] { ownerEnabled = owner.IsWindowEnabled(); };
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(DialogTest, FieldsTakeTheFocusWithTheirTextSelectedAndReturnStillGivesOk) {
  ScriptedDialog d("FIELDS", nullptr);
  ASSERT_TRUE(d.Create()) << LastDialogError();
  HWND first = GetDlgItem(d.m_hWnd, 20), second = GetDlgItem(d.m_hWnd, 21);
  ASSERT_EQ(GetFocus(), first);
  EXPECT_EQ(SendMessage(first, EM_GETSEL, 0, 0), MAKELONG(0, 3));
  MSG tab{first, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessage(d.m_hWnd, &tab));
  EXPECT_EQ(GetFocus(), second);
  EXPECT_EQ(SendMessage(second, EM_GETSEL, 0, 0), MAKELONG(0, 4));
  // The arrows are the field's own; Return is the dialog's.
  MSG left{second, WM_KEYDOWN, VK_LEFT, 0, 0, {}};
  IsDialogMessage(d.m_hWnd, &left);
  EXPECT_EQ(GetFocus(), second);
  EXPECT_EQ(SendMessage(second, EM_GETSEL, 0, 0), MAKELONG(0, 0));
  MSG enter{second, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessage(d.m_hWnd, &enter));
  EXPECT_EQ(d.log, (std::vector<std::string>{"init", "ok"}));
}

TEST_F(DialogTest, CombosBarsTrackbarsProgressAndRichEditsAreMadeFromATemplate) {
  ScriptedDialog d("RANGES", nullptr);
  ASSERT_TRUE(d.Create()) << LastDialogError();
  HWND combo = GetDlgItem(d.m_hWnd, 30);
  ASSERT_NE(combo, nullptr);
  RECT face, dropped;
  GetClientRect(combo, &face);
  SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_LT(face.bottom, dropped.bottom - dropped.top);  // the template's height holds the dropped list too
  EXPECT_EQ(SendMessage(GetDlgItem(d.m_hWnd, 31), SBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessage(GetDlgItem(d.m_hWnd, 32), TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessage(GetDlgItem(d.m_hWnd, 33), PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessage(GetDlgItem(d.m_hWnd, 34), EM_GETLIMITTEXT, 0, 0), 32767);
  EXPECT_EQ(GetFocus(), combo);  // the first tab stop
}

TEST_F(DialogTest, DamagedOrUnbuildableTemplatesFailCleanly) {
  std::string error;
  EXPECT_FALSE(ParseDialogTemplate(nullptr, 0, nullptr, &error));
  const uint8_t header[] = {0x80, 0xC8, 0, 0, 0, 0, 0, 0, 0, 100, 0, 50, 0, 8, 0, 0, 0, 0};
  // The header alone with a control count that the bytes cannot hold.
  std::vector<uint8_t> bytes(header, header + sizeof header);
  bytes.insert(bytes.end(), {0xFF, 0xFF});
  EXPECT_FALSE(ParseDialogTemplate(bytes.data(), bytes.size(), nullptr, &error));
  EXPECT_NE(error.find("more controls"), std::string::npos);
  // No controls: fine; a trailing byte or a text longer than the bytes: refused.
  bytes.back() = 0;
  bytes[bytes.size() - 2] = 0;
  EXPECT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), nullptr, &error));
  bytes.push_back(0);
  EXPECT_FALSE(ParseDialogTemplate(bytes.data(), bytes.size(), nullptr, &error));
  bytes.pop_back();
  bytes[14] = 0x7F;  // the font name's length
  EXPECT_FALSE(ParseDialogTemplate(bytes.data(), bytes.size(), nullptr, &error));
  bytes[14] = 0;
  bytes[8] = 0x80;  // a negative width
  EXPECT_FALSE(ParseDialogTemplate(bytes.data(), bytes.size(), nullptr, &error));
  // A control of a class the layer lacks: no dialog is left behind.
  ScriptedDialog d("UNKNOWN", nullptr);
  EXPECT_FALSE(d.Create());
  EXPECT_NE(LastDialogError().find("NOSUCHCLASS"), std::string::npos);
  EXPECT_EQ(d.m_hWnd, nullptr);
  EXPECT_EQ(d.DoModal(), -1);
  ScriptedDialog missing("NOPE", nullptr);
  EXPECT_EQ(missing.DoModal(), -1);
}

}  // namespace

namespace {

// The fraction in percent of a control's pixels that an image of its dialog shows as the control drew them.
int ShownPercent(const ImagePixels& image, HWND dialog, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  POINT at{r.left, r.top};
  ScreenToClient(dialog, &at);
  HDC dc = GetDC(control);
  int same = 0, all = 0;
  for (int y = 0; y < r.bottom - r.top; ++y)
    for (int x = 0; x < r.right - r.left; ++x, ++all) same += image.At(at.x + x, at.y + y) == GetPixel(dc, x, y);
  ReleaseDC(control, dc);
  return all ? same * 100 / all : 0;
}

}  // namespace

TEST_F(DialogTest, ControlsInsideAGroupBoxShowAndTakeTheMouse) {
  ScriptedDialog d("EVERY", nullptr);
  ASSERT_TRUE(d.Create()) << LastDialogError();
  d.ShowWindow(SW_SHOW);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  const std::string path = std::string(PLATFORM_ARTEFACTS) + "/group_box.png";
  ImagePixels image;
  ASSERT_TRUE(SaveWindowImage(d.m_hWnd, path));
  ASSERT_TRUE(ReadImageFile(path, image));
  HWND group = GetDlgItem(d.m_hWnd, 11), left = GetDlgItem(d.m_hWnd, 12);
  EXPECT_EQ(ShownPercent(image, d.m_hWnd, left), 100) << "the radio button under the group box";
  EXPECT_GE(ShownPercent(image, d.m_hWnd, group), 10) << "the group box's frame and label";
  RECT r, g;
  GetWindowRect(left, &r);
  GetWindowRect(group, &g);
  EXPECT_EQ(WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), left);
  EXPECT_EQ(WindowFromPoint(POINT{g.left + 2, g.bottom - 1}), group) << "its frame line";
  EXPECT_EQ(WindowFromPoint(POINT{g.right - 4, g.bottom - 4}), d.m_hWnd) << "inside, where no control is";
  d.DestroyWindow();
}
