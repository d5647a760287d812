#include "TPaletteWindow.h"

#include "ClassRegistry.h"
#include "TMacApplication.h"
#include "TOwlWindow.h"

void TPaletteWindow::Register() { RegisterClass<TPaletteWindow>("TPaletteWindow", kCode); }

void TRetargetingWindow::Activate(bool active) {
  TWindow::Activate(active);
  if (TMacApplication* app = GetMacApplication(); app && active && fActive) app->SetTarget(fTargetView);
}

void TMenuBarWindow::Activate(bool active) {
  TRetargetingWindow::Activate(active);
  if (active && fActive) InstallMenuBar();
}

void TZNWindow::StartModule() { ClearHostWindowModes(); }

void TZNWindow::Show(bool shown, bool redraw) {
  TMenuBarWindow::Show(shown, redraw);
  if (shown) Activate(true);
}

void TZNWindow::SetTargetView(TView* view) {
  TView* replacement = view ? view : this;
  TMacApplication* app = GetMacApplication();
  if (replacement != fTargetView && app) {
    TView* old = fTargetView;
    // The handler chained in front of the old target view moves in front of the
    // new one; the new view itself is never made its own next handler.
    for (TEventHandler* handler = app->GetTarget(); handler; handler = handler->GetNextHandler())
      if (handler->GetNextHandler() == old) {
        if (handler != replacement) handler->SetNextHandler(replacement);
        break;
      }
  }
  TMenuBarWindow::SetTargetView(view);
}
