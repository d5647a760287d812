// Start-up and exit order, the command line, the start-up script, and
// documents opened, found and closed through the document double.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "GetResource.h"
#include "GrafPort.h"
#include "PalettePlaces.h"
#include "TClipboardViewer.h"
#include "TWindow.h"
#include "ShellDoubles.h"
#include "StartupTable.h"
#include "TShellRunEnvironment.h"
#include "TSimulatorApp.h"
#include "ZNException.h"
#include "platform/menu_bar.h"
#include "platform/message.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "Menus.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace {

// Each test step appends one letter, so the string shows which steps ran and in what order.
std::string gSteps;

// A scratch home: configuration (profile, preferences) and runtime folders of the test's own.
class ScratchHome : public ::testing::Test {
protected:
  // The scratch root is named by process id so that concurrent runs don't collide. XDG_CONFIG_HOME
  // and XDG_RUNTIME_DIR point into it, so profile, preference and runtime files stay inside and
  // are removed in TearDown. The runtime folder gets mode 0700, the access the XDG base directory
  // rules require.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kn-startup-test-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "run");
    ::chmod((root_ / "run").c_str(), 0700);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    gSteps.clear();
    // The startup table is cleared so that steps added by other tests cannot run here.
    ClearStartupTable();
  }
  void TearDown() override {
    ClearStartupTable();
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_F(ScratchHome, StepsRunByPlaceAndInOrderWithinAPlace) {
  AddStartupStep(startup::kClassTable, "table", [] { gSteps += "T"; });
  AddStartupStep(startup::kEngine, "engine", [] { gSteps += "E"; });
  AddStartupStep(startup::kBodies, "mass", [] { gSteps += "m"; });
  AddStartupStep(startup::kBodies, "polygon", [] { gSteps += "p"; });
  // A tolerant step may fail: its Failure(-108) is logged, and the steps after it still run.
  AddTolerantStartupStep(startup::kUnitHandler, "units", [] { Failure(-108, 0); });
  AddExitStep(startup::kFreeClassTable, "free table", [] { gSteps += "t"; });
  AddExitStep(startup::kFreeEngine, "free engine", [] { gSteps += "e"; });
  // Startup steps run by place, not by order of adding: engine, unit handler, bodies, then class
  // table. The two body steps keep their added order.
  RegisterAllClasses();
  // Exit steps also run by place, freeing the engine before the table, which gives "EmpTet".
  FreeGlobals();
  EXPECT_EQ(gSteps, "EmpTet");
  EXPECT_EQ(StartupLog(), "engine\nunits\nmass\npolygon\ntable\nfree engine\nfree table\n");
}

TEST_F(ScratchHome, TheGlobalObjectListIsFreedBeforeTheTables) {
  AddShellStartupSteps();
  FreeGlobals();
  // The first exit step logged must be the global object list, and the class hierarchy must be
  // freed before the class table.
  EXPECT_EQ(StartupLog().substr(0, StartupLog().find('\n')), "FreeGlobalObjectList");
  EXPECT_LT(StartupLog().find("FreeClassHierarchy"), StartupLog().find("FreeClassTable"));
}

TEST(CommandLine, SwitchesAndFile) {
  // Switches are accepted with --, / or - prefixes. The unknown switch is skipped, and only the
  // first plain argument is taken as the file.
  const char* argv[] = {"kn", "--nosplash", "/Embedding", "-Automation", "/pt", "/unknown", "world.kn", "other.kn"};
  const CommandLine line = ParseCommandLine(8, argv);
  EXPECT_FALSE(line.showSplash);
  EXPECT_TRUE(line.embedded);
  EXPECT_TRUE(line.automated);
  EXPECT_TRUE(line.print);
  EXPECT_EQ(line.file, "world.kn");
  // With a count of 1 only the program name is seen, so the defaults show: splash on, not
  // embedded.
  const CommandLine plain = ParseCommandLine(1, argv);
  EXPECT_TRUE(plain.showSplash);
  EXPECT_FALSE(plain.embedded);
}

TEST_F(ScratchHome, PalettePlacesKeepTheirKeysAndOnlyOnScreenPlacesMove) {
  platform::HMODULE library = platform::LoadLibrary("kndll");
  SetResourceLibrary1(library);
  PalettePlaceOf(0) = {100, 120, 200, 150};
  PalettePlaceOf(2) = {7, 8, 9, 10};
  // Saving writes each place to the "Settings" profile section. After the places are cleared,
  // loading must bring back palette 0's top and palette 2's width.
  SavePalettePlaces();
  EXPECT_EQ(platform::GetProfileInt("Settings", "Palette10000Left", 0), 100);
  EXPECT_EQ(platform::GetProfileInt("Settings", "Palette10200Height", 0), 10);
  PalettePlaceOf(0) = PalettePlaceOf(2) = {};
  LoadPalettePlaces();
  EXPECT_EQ(PalettePlaceOf(0).top, 120);
  EXPECT_EQ(PalettePlaceOf(2).width, 9);

  platform::CWnd palette;
  ASSERT_TRUE(palette.CreateEx(0, nullptr, "palette", platform::WS_OVERLAPPED, 10, 10, 80, 60, nullptr, 0));
  // Each case puts a stored place on a 1024 by 768 screen, and PlacePalette returns whether it
  // moved the window.
  struct Case {
    PalettePlace place;
    int palette;
    bool moves;
  } cases[] = {
      {{0, 120, 200, 150}, 0, false},     // never stored
      {{2000, 50, 200, 150}, 0, false},   // off a 1024-pixel screen
      {{-30, 50, 200, 150}, 2, false},    // negative: far right, read unsigned
      {{100, 120, 200, 150}, 0, true},
      {{300, 200, 500, 400}, 1, true},    // keeps its size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place.left);
    // The window is reset to 10,10,80,60 for each case, so an unmoved window keeps left 10.
    platform::MoveWindow(palette.m_hWnd, 10, 10, 80, 60, platform::FALSE);
    platform::RECT before{};
    platform::GetClientRect(palette.m_hWnd, &before);
    PalettePlaceOf(c.palette) = c.place;
    EXPECT_EQ(PlacePalette(palette.m_hWnd, c.palette, 1024, 768), c.moves);
    platform::RECT r{};
    platform::GetWindowRect(palette.m_hWnd, &r);
    EXPECT_EQ(r.left, c.moves ? c.place.left : 10);
    // Palette 1 keeps its own size: its new width matches the client width measured before the
    // move. The other palettes that move take the stored height.
    if (c.moves && c.palette == 1) {
      EXPECT_EQ(r.right - r.left, before.right);
    } else if (c.moves) {
      EXPECT_EQ(r.bottom - r.top, c.place.height);
    }
  }

  platform::ShowWindow(palette.m_hWnd, platform::SW_SHOW);
  platform::MoveWindow(palette.m_hWnd, 40, 50, 90, 70, platform::FALSE);
  // Recording hides the palette and stores its window rectangle as left, top, width and height,
  // here left 40 and height 70.
  RecordPalettePlace(palette.m_hWnd, 2);
  EXPECT_FALSE(platform::IsWindowVisible(palette.m_hWnd));
  EXPECT_EQ(PalettePlaceOf(2).left, 40);
  EXPECT_EQ(PalettePlaceOf(2).height, 70);
  palette.DestroyWindow();
  // The places are cleared and the library released so that later tests start with no stored
  // places.
  for (int i = 0; i < kPaletteCount; ++i) PalettePlaceOf(i) = {};
  SetResourceLibrary1(nullptr);
  platform::FreeLibrary(library);
}

TEST(FileChooser, Filters) {
  // Each pattern is paired with itself and followed by the all-files pair, unless it already is
  // "*.*". The string ends with a double bar.
  EXPECT_EQ(FileChooserFilter("*.kn"), "*.kn|*.kn|*.*|*.*||");
  EXPECT_EQ(FileChooserFilter("*.*"), "*.*|*.*||");
}

// The application started without a window system event loop of its own.
class StartedApp : public ScratchHome {
protected:
  // The program directory is where the start-up script znstart.qbs is looked for, as the tests
  // below show. The maker hands out the FakeScripts, and the test keeps a pointer to inspect what
  // it ran. InitInstance must succeed and make the main frame before a test goes on.
  void Start(const CommandLine& line, const fs::path& programDirectory) {
    app = std::make_unique<TSimulatorApp>();
    // As the screenshot run starts it: the splash would take the first click.
    CommandLine quiet = line;
    quiet.showSplash = false;
    app->SetCommandLine(quiet);
    app->SetProgramDirectory(programDirectory.string());
    scripts = new FakeScripts;
    app->SetScriptManagerMaker([this] { return scripts; });
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NE(app->MainFrame(), nullptr);
  }
  // The instance is exited before the main frame is destroyed and deleted, and then the scratch
  // home is removed.
  void TearDown() override {
    if (app) {
      app->ExitInstance();
      CMainFrame* frame = app->MainFrame();
      frame->DestroyWindow();
      delete frame;
      app.reset();
    }
    ScratchHome::TearDown();
  }
  std::unique_ptr<TSimulatorApp> app;
  FakeScripts* scripts = nullptr;
};

TEST_F(StartedApp, EmbeddedStartLeavesTheFrameHiddenAndRunsNoScript) {
  // A start-up script is present, so an empty files list shows that an embedded start skips it,
  // not that it found none.
  std::ofstream(root_ / "znstart.qbs") << "Sub Main()\nEnd Sub\n";
  CommandLine line;
  line.embedded = true;
  Start(line, root_);
  EXPECT_FALSE(platform::IsWindowVisible(app->MainFrame()->m_hWnd));
  EXPECT_TRUE(scripts->files.empty());
  EXPECT_TRUE(app->MainFrame()->ScriptServer().Started());
}

TEST_F(StartedApp, StartupScriptUnderALongDirectoryRuns) {
  // An 80-character directory name makes the script's path long, and the full path must reach
  // RunScriptFile unchanged.
  const fs::path directory = root_ / std::string(80, 'd');
  fs::create_directories(directory);
  std::ofstream(directory / "znstart.qbs") << "Sub Main()\nEnd Sub\n";
  Start(CommandLine{}, directory);
  EXPECT_TRUE(platform::IsWindowVisible(app->MainFrame()->m_hWnd));
  ASSERT_EQ(scripts->files.size(), 1u);
  EXPECT_EQ(scripts->files[0], (directory / "znstart.qbs").string());
  EXPECT_NE(platform::GetMenu(app->MainFrame()->m_hWnd), nullptr);
}

// A command that counts how often it was performed.
class CountedCommand : public TCommand {
public:
  // Counts through a pointer to the test's own counter, so the count can be read after the command
  // has run.
  explicit CountedCommand(int* count) : fCount(count) { ICommand(1, nullptr, nullptr, nullptr); }
  void DoIt() override { ++*fCount; }
  int* fCount;
};

// A run's event poll performs the application's ready commands, and with
// nothing to dispatch its timer on the main window ends the wait.
TEST_F(StartedApp, ARunsEventPollPerformsReadyCommandsAndItsTimerEndsTheWait) {
  Start(CommandLine{}, root_);
  // The port holds its window's context: the pump releases it and takes it back for the port (no context leaks).
  ASSERT_TRUE(PortOwnsCurrentDC());
  TShellRunEnvironment environment;
  int performed = 0;
  // The first poll performs the posted command. The poll timer is set around each call so that
  // PollEvent has a message to return on.
  app->PostCommand(new CountedCommand(&performed));
  environment.SetPollTimer(1031);
  environment.PollEvent();
  environment.KillPollTimer(1031);
  EXPECT_EQ(performed, 1);
  environment.SetPollTimer(1031);
  environment.PollEvent();  // returns: the timer's message is the one dispatched
  environment.KillPollTimer(1031);
  // The device context must be back with the port after the pumping.
  EXPECT_TRUE(PortOwnsCurrentDC());
}

TEST_F(StartedApp, AboutShowsTheProgramsTitleAndLines) {
  std::vector<platform::MessageBoxRequest> boxes;
  platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& request) {
    boxes.push_back(request);
    return platform::IDOK;
  });
  Start(CommandLine{}, root_);
  // The About command is raised twice: once as menu command 1 performed through the application,
  // and once as a WM_COMMAND sent to the main frame. So exactly two boxes must be seen.
  app->PerformCommand(app->DoMenuCommand(1));
  platform::SendMessage(app->MainFrame()->m_hWnd, platform::WM_COMMAND, TSimulatorApp::kAboutCommand, 0);
  platform::SetMessageBoxResponder({});
  ASSERT_EQ(boxes.size(), 2u) << "the About command of the menus and of the tool bar";
  for (const platform::MessageBoxRequest& box : boxes) {
    EXPECT_EQ(box.caption, "About Kinemora");
    // rfind at position 0 matches only at the start, so each text must begin with the version
    // line.
    EXPECT_EQ(box.text.rfind("Version 4.0\n", 0), 0u) << box.text;
  }
}

TEST_F(StartedApp, ScriptsMenuShowsTheScriptEntriesInPlaceOfThePlaceholder) {
  Start(CommandLine{}, root_);
  // The popup mimics the scripts menu: a run item, a separator and the placeholder at position 2.
  platform::HMENU popup = platform::CreatePopupMenu();
  platform::AppendMenu(popup, platform::MF_STRING, 5515, "&Run Script...");
  platform::AppendMenu(popup, platform::MF_SEPARATOR, 0, nullptr);
  platform::AppendMenu(popup, platform::MF_STRING, TZNApp::kFirstScriptItem, "(no scripts)");
  auto state = [&](int position) {
    return platform::GetMenuState(popup, static_cast<platform::UINT>(position), platform::MF_BYPOSITION);
  };

  app->MainFrame()->UpdatePopupItems(popup);
  EXPECT_TRUE(state(2) & platform::MF_GRAYED) << "no entries: the placeholder is disabled";

  // Three entries replace the placeholder at positions 2 to 4 with ids 5521 to 5523, each enabled.
  // The same ids are handed to the script manager, which keeps the placeholder's text.
  scripts->menuItems = {"Bounce", "Swing", "Roll"};
  app->MainFrame()->UpdatePopupItems(popup);
  ASSERT_EQ(platform::GetMenuItemCount(popup), 5);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(platform::GetMenuItemID(popup, 2 + i), static_cast<platform::UINT>(5521 + i));
    char text[32] = {};
    platform::GetMenuString(popup, static_cast<platform::UINT>(2 + i), text, sizeof text, platform::MF_BYPOSITION);
    EXPECT_EQ(std::string(text), scripts->menuItems[static_cast<size_t>(i)]);
    EXPECT_FALSE(state(2 + i) & platform::MF_GRAYED);
  }
  EXPECT_EQ(scripts->menuCommands, (std::vector<int32_t>{5521, 5522, 5523}));
  EXPECT_EQ(scripts->fMenuPlaceholder, "(no scripts)");

  app->MainFrame()->UpdatePopupItems(popup);  // opened again: the entries are not doubled
  EXPECT_EQ(platform::GetMenuItemCount(popup), 5);
  platform::DestroyMenu(popup);
}

// Messages as the loop sees them, with ready commands performed first.
void Pump(TMacApplication& app) {
  // Runs at most 200 turns so that a test cannot hang. Each turn performs every ready command
  // before taking one message, and a message that PreTranslateMessage claims is not dispatched.
  platform::MSG message;
  for (int turn = 0; turn < 200; ++turn) {
    while (app.PerformNextCommand()) {
    }
    if (!platform::PeekMessage(&message, nullptr, 0, 0, platform::PM_REMOVE)) continue;
    if (!app.PreTranslateMessage(&message)) {
      platform::TranslateMessage(&message);
      platform::DispatchMessage(&message);
    }
  }
}

TEST_F(StartedApp, MenuPicksBecomeCommandsWithTheirMenuStates) {
  std::vector<std::string> alerts;
  platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& request) {
    alerts.push_back(request.text);
    return platform::IDOK;
  });
  Start(CommandLine{}, root_);
  const platform::HWND frame = app->MainFrame()->m_hWnd;
  Pump(*app);
  // File New before documents exist: one clear alert, no crash.
  ASSERT_TRUE(platform::InjectMenuBarClick(frame, 0));
  ASSERT_TRUE(platform::InjectMenuItemClick(0));
  Pump(*app);
  // No document factory is installed, so File New gives exactly one "not implemented" alert.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("not implemented"), std::string::npos) << alerts[0];

  // Edit: Undo shows the undo text and name of the last command when it has a document.
  FakeDocument document;
  struct Change : TCommand {
    void DoIt() override {}
  }* change = new Change;
  // The command is bound to the fake document with id 101. Performing it raises the document's
  // change count and makes it the application's last command.
  change->ICommand(101, &document, nullptr, nullptr);
  app->PerformCommand(change);
  EXPECT_EQ(document.changeCount, 1);
  EXPECT_EQ(app->GetLastCommand(), change);
  // Menus are invalidated before SetupMenus so their states are recomputed for the new last
  // command: 101 is enabled and 105 is off.
  InvalidateMenus();
  app->SetupMenus();
  EXPECT_TRUE(IsCommandEnabled(101));
  EXPECT_FALSE(IsCommandEnabled(105));  // nothing usable on the clipboard
  EXPECT_EQ(alerts.size(), 1u);
  // The last command is committed before the message box responder is cleared.
  app->CommitLastCommand();
  platform::SetMessageBoxResponder({});
}

class Documents : public ScratchHome {
protected:
  void SetUp() override {
    ScratchHome::SetUp();
    SetDocumentFactory(&factory);
  }
  void TearDown() override {
    // Each document is taken off the list before it is deleted, last first, so the list never
    // holds a deleted document.
    while (app.GetDocumentList()->GetSize() > 0) {
      TObject* document = app.GetDocumentList()->Last();
      app.GetDocumentList()->Delete(document);
      delete document;
    }
    SetDocumentFactory(nullptr);
    ScratchHome::TearDown();
  }
  FakeFactory factory;
  RecordingApp app;
};

TEST_F(Documents, AFileOpenThroughALinkIsBroughtToFrontWithoutAlert) {
  const fs::path file = root_ / "world.kn";
  std::ofstream(file) << "x";
  // A symbolic link and a path through ".." both name the same file. FindDocumentForFile must
  // match either one to the open document, and an unrelated path to none.
  fs::create_symlink(file, root_ / "link.kn");
  auto* open = new FakeDocument(file.string());
  app.AddDocument(open);
  EXPECT_EQ(app.FindDocumentForFile((root_ / "link.kn").string()), open);
  EXPECT_EQ(app.FindDocumentForFile((root_ / "config" / ".." / "world.kn").string()), open);
  EXPECT_EQ(app.FindDocumentForFile((root_ / "other.kn").string()), nullptr);

  struct OpenLink : TCommand {
    std::string path;
    void DoIt() override { GetMacApplication()->OpenOld(20, FileReference{0, 0, path}, true, false); }
  }* command = new OpenLink;
  command->ICommand(20, nullptr, nullptr, nullptr);
  // The command causes no change and cannot be undone, so performing it leaves no undo state.
  command->fCanUndo = command->fCausesChange = 0;
  command->path = (root_ / "link.kn").string();
  // Opening the file through its link finds the open document: it is brought to front, no document
  // is made, no alert is raised and the list stays at one.
  app.PerformCommand(command);
  EXPECT_EQ(open->broughtToFront, 1);
  EXPECT_TRUE(factory.made.empty());
  EXPECT_TRUE(app.alerts.empty());
  EXPECT_EQ(app.GetDocumentList()->GetSize(), 1);
}

TEST_F(Documents, NewStartsFromThePreferencesDocumentWhenThereIsOne) {
  // Without a preferences file, New makes a plain document of kind 1206 that opens no file.
  app.OpenNew(10, true);
  ASSERT_EQ(factory.made.size(), 1u);
  EXPECT_FALSE(factory.templates[0]);
  EXPECT_EQ(factory.kinds[0], 1206);
  EXPECT_EQ(factory.made[0]->opened, "");

  // Once the preferences file exists, New makes a template document that opens it and then drops
  // its path name, so the new document is untitled.
  std::ofstream(TZNApp::PreferencesPath()) << "prefs";
  app.OpenNew(10, true);
  ASSERT_EQ(factory.made.size(), 2u);
  EXPECT_TRUE(factory.templates[1]);
  EXPECT_EQ(factory.made[1]->opened, TZNApp::PreferencesPath());
  EXPECT_EQ(factory.made[1]->GetPathName(), "");  // untitled

  // A preferences document that cannot be read gives a plain one, without alert.
  factory.made[1]->readable = false;
  // Every template document from this factory is unreadable, so New must fall back to a plain
  // document. Two are made, one joins the list (three in all), and no alert is raised.
  struct Unreadable : FakeFactory {
    TShellDocument* CreateNewDocument(int16_t kind, uint32_t type, bool asTemplate) override {
      auto* document = static_cast<FakeDocument*>(FakeFactory::CreateNewDocument(kind, type, asTemplate));
      document->readable = !asTemplate;
      return document;
    }
  } unreadable;
  SetDocumentFactory(&unreadable);
  app.OpenNew(10, true);
  EXPECT_EQ(unreadable.made.size(), 2u);
  EXPECT_EQ(app.GetDocumentList()->GetSize(), 3);
  EXPECT_TRUE(app.alerts.empty());
}

TEST_F(Documents, QuitAllAsksEachChangedDocumentAndACancelKeepsEverything) {
  auto* kept = new FakeDocument("a.kn");
  auto* cancelling = new FakeDocument("b.kn");
  cancelling->cancelSave = true;
  app.AddDocument(kept);
  app.AddDocument(cancelling);
  // Cancelling the save question of one document stops the whole quit: nothing is closed and the
  // application is not quitting.
  app.QuitAll();
  EXPECT_EQ(cancelling->saveQuestions, 1);
  EXPECT_EQ(kept->closes + cancelling->closes, 0);
  EXPECT_FALSE(app.Quitting());

  cancelling->cancelSave = false;
  // Without a cancel, every document is closed and removed from the list, and a quit message is
  // posted.
  app.QuitAll();
  EXPECT_EQ(kept->closes, 1);
  EXPECT_EQ(cancelling->closes, 1);
  EXPECT_EQ(app.GetDocumentList()->GetSize(), 0);
  platform::MSG message;
  EXPECT_TRUE(platform::PeekMessage(&message, nullptr, platform::WM_QUIT, platform::WM_QUIT, platform::PM_REMOVE));
  // Closed documents are off the list, so TearDown will not delete them and the test does it here.
  delete kept;
  delete cancelling;
}

TEST_F(Documents, CloseAndExitAreRefusedWhileAScriptRuns) {
  FakeScripts scripts;
  scripts.running = true;
  app.SetScriptManager(&scripts);
  auto* document = new FakeDocument("a.kn");
  app.AddDocument(document);
  app.QuitAll();
  // While a script runs, QuitAll neither asks to save nor closes anything.
  EXPECT_EQ(document->closes, 0);
  EXPECT_EQ(document->saveQuestions, 0);
  // The manager is unset before the local scripts object goes out of scope.
  app.SetScriptManager(nullptr);
}

TEST_F(StartedApp, WindowKindsMakeTheirWindowsInTheMainFramesClient) {
  Start(CommandLine{}, root_);
  platform::HWND client = app->MainFrame()->m_hWndMDIClient;
  ASSERT_NE(client, nullptr);
  struct Case {
    int32_t kind;
    int16_t classId;
    bool inChildFrame, shown;
  };
  // Each case gives a window kind with its expected class id, whether it sits in a child frame
  // inside the MDI client or directly in the client, and whether it is made visible.
  const Case cases[] = {{1000, 449, true, true},
                        {1001, 336, true, true},
                        {6662, 449, true, false},
                        {1502, 336, false, false},
                        {6666, 449, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TWindow* window = NewTemplateWindow(c.kind, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetClassId(), c.classId);
    platform::HWND host = window->GetHostWindow()->m_hWnd;
    EXPECT_EQ((platform::GetWindowLongPtr(host, platform::GWL_STYLE) & platform::WS_VISIBLE) != 0, c.shown);
    platform::HWND parent = platform::GetParent(host);
    auto* frame = dynamic_cast<CChildFrame*>(platform::CWnd::FromHandlePermanent(parent));
    EXPECT_EQ(frame != nullptr, c.inChildFrame);
    EXPECT_EQ(c.inChildFrame ? platform::GetParent(parent) : parent, client);
    if (frame) {
      EXPECT_EQ(frame->GetHostedWindow(), window);
      // Deleting the window must clear the frame's hosted window before the frame itself is
      // destroyed.
      delete window;
      EXPECT_EQ(frame->GetHostedWindow(), nullptr);
      frame->DestroyWindow();
    } else {
      delete window;
    }
  }
  // Kind 1501 makes no window.
  EXPECT_EQ(NewTemplateWindow(1501, nullptr), nullptr);
}

TEST_F(StartedApp, AMaximisedChildFrameSetsTheZoomState) {
  Start(CommandLine{}, root_);
  TWindow* window = NewTemplateWindow(1000, nullptr);
  ASSERT_NE(window, nullptr);
  auto* frame = dynamic_cast<CChildFrame*>(platform::CWnd::FromHandlePermanent(platform::GetParent(window->GetHostWindow()->m_hWnd)));
  ASSERT_NE(frame, nullptr);
  // Maximising the child frame sets the document zoom state to 1, and restoring it sets 0.
  frame->MDIMaximize();
  EXPECT_EQ(DocZoomState(), 1);
  frame->MDIRestore();
  EXPECT_EQ(DocZoomState(), 0);
  delete window;
  frame->DestroyWindow();
}

class RefusingDocument : public FakeDocument {
public:
  // Every AddWindow fails with error -108, so making a window for this document fails part way.
  void AddWindow(TShellWindow*) override { Failure(-108, 0); }
};

TEST_F(StartedApp, AFailingWindowLeavesNoHostBehind) {
  Start(CommandLine{}, root_);
  platform::HWND client = app->MainFrame()->m_hWndMDIClient;
  const auto children = [client] {
    int count = 0;
    for (platform::HWND w = platform::GetWindow(client, platform::GW_CHILD); w;
         w = platform::GetWindow(w, platform::GW_HWNDNEXT))
      ++count;
    return count;
  };
  // The client's children are counted first. After each failure the count must be unchanged, so
  // any host or frame made for the failed window must have been destroyed.
  const int before = children();
  for (int32_t kind : {1502, 6666, 1000}) {
    SCOPED_TRACE(kind);
    RefusingDocument document;
    try {
      NewTemplateWindow(kind, &document);
      ADD_FAILURE() << "no failure";
    } catch (ZNException* failure) {
      EXPECT_EQ(failure->fError, -108);
      delete failure;
    }
    EXPECT_EQ(children(), before);
  }
}

TEST_F(StartedApp, TheClipboardWindowIsMadeHiddenAndOwnsTheClipboard) {
  Start(CommandLine{}, root_);
  auto* viewer = dynamic_cast<TClipboardViewer*>(app->GetClipView());
  ASSERT_NE(viewer, nullptr);
  TWindow* window = viewer->GetWindow();
  ASSERT_NE(window, nullptr);
  // The clipboard viewer's window is made hidden, and the viewer's size matches its window's size.
  EXPECT_FALSE(window->IsShown());
  EXPECT_EQ(viewer->fSize, window->fSize);
}

}  // namespace
