/*
 * Checks TEngine, which reaches the simulation engine through an installable function table, and
 * the EngineToAppError code mapping, using gtest. Most tests use the EngineTest fixture, whose
 * engine reads a world object the tests set and inspect (extent size, prepared count, last
 * dialog). Properties are addressed by four-character codes built with FourCC or StrToFourCC, and
 * the tests trace how choices move the mode, the integrator and the automatic switches. Some tests
 * copy the table saved by an EngineTableScope, swap one entry for a local stub and install it, so
 * an engine call can be counted or made to fail. The last three tests load the real library.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "EngineTestSupport.h"
#include "EngineToAppError.h"
#include "TFourCC.h"

namespace {

// Rows in range follow code − 29999, e.g. 1201 → −28798 and −2769 → −32768, the int16 minimum; 0
// stays 0 and 1202 is the one exception, giving −108. In the group below the comment, 29999 would
// land on 0, −2770 would go below −32768, and 65536 would truncate to 0 in 16 bits, so each such
// code must give −29999 instead.
TEST(EngineToAppError, MapsEngineCodesToProgramErrors) {
  const struct {
    int32_t code;
    int16_t error;
  } cases[] = {
      {0, 0},           {1202, -108},     {1201, -28798},   {2101, -27898}, {2150, -27849},
      {1000, -28999},   {1, -29998},      {-5, -30004},     {-2769, -32768},
      // no failure may read as success, nor wrap into another number
      {29999, -29999},  {30000, -29999},  {70000, -29999},  {-2770, -29999}, {65536, -29999},
      {-65536, -29999}, {std::numeric_limits<int32_t>::min(), -29999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(EngineToAppError(c.code), c.error);
  }
}

// Later tests start from these values, e.g. the 2.5 frame factor in
// FrameStepIsSuggestedFromTheModelSize relies on the variable Kutta-Merson default.
TEST_F(EngineTest, NewEngineHasAccurateDefaults) {
  const EngineSettings& s = engine->Settings();
  EXPECT_EQ(s.mode, kAccurateMode);
  EXPECT_EQ(s.integrator, kKuttaMersonIntegrator);
  EXPECT_TRUE(s.frameStepAutomatic && s.toleranceAutomatic && s.variableStep);
  EXPECT_TRUE(s.warnOverlap && s.warnInconsistent);
  EXPECT_FALSE(s.warnRedundant || s.warnInaccurate);
  EXPECT_EQ(s.stepsPerFrame, 1);
  EXPECT_NE(engine->GetWorldHandle(), nullptr);
}

TEST_F(EngineTest, StandardModeIsAccurateAndUnknownModesOnlySetTheAutomaticSwitches) {
  engine->SetChoiceProperty(FourCC("Fas/"));
  engine->SetChoiceProperty(FourCC("Std/"));
  // Std/ after Fas/ restores what Fas/ changed: Fas/ had set Euler and a locked step.
  EXPECT_EQ(engine->Settings().mode, kAccurateMode);
  EXPECT_EQ(engine->Settings().integrator, kKuttaMersonIntegrator);
  EXPECT_TRUE(engine->Settings().variableStep);
  int16_t selected = 1, enabled = 0;
  // selected is preset to 1, so the 0 shows the call wrote it. Std/ reads unselected even right
  // after being chosen, because the mode it sets is the one Acc/ reports as selected (see
  // ChoicesAndSwitches).
  engine->GetChoiceProperty(FourCC("Std/"), selected, enabled);
  EXPECT_EQ(selected, 0);

  engine->SetChoiceProperty(FourCC("Fas/"));
  engine->SetBoolProperty(FourCC("dtA/"), 0);
  // Mode 7 matches no named mode. It is stored as it is and turns frameStepAutomatic back on after
  // dtA/ cleared it, but it leaves the Euler integrator and the locked step that Fas/ set.
  engine->SetAccuracyMode(7);
  EXPECT_EQ(engine->Settings().mode, 7);
  EXPECT_TRUE(engine->Settings().frameStepAutomatic);
  EXPECT_EQ(engine->Settings().integrator, kEulerIntegrator);
  EXPECT_FALSE(engine->Settings().variableStep);
}

TEST_F(EngineTest, FastThenKuttaMersonIsCustomWithALockedStep) {
  engine->SetChoiceProperty(FourCC("Fas/"));
  EXPECT_EQ(engine->Settings().integrator, kEulerIntegrator);
  EXPECT_TRUE(engine->Settings().warnInaccurate);
  // Picking an integrator after Fas/ leaves the named modes for kCustomMode, and the step stays
  // locked.
  engine->SetChoiceProperty(FourCC("KT/M"));
  EXPECT_EQ(engine->Settings().mode, kCustomMode);
  EXPECT_EQ(engine->Settings().integrator, kKuttaMersonIntegrator);
  EXPECT_FALSE(engine->Settings().variableStep);
  // A code the engine does not know is answered with kNotHandled, not with a failure.
  EXPECT_EQ(engine->HasCommandProperty(FourCC("more")), kNotHandled);
}

TEST_F(EngineTest, FrameStepIsSuggestedFromTheModelSize) {
  // Sizes above 1 m give 0.02 s, above 0.1 m 0.01 s; a variable Kutta-Merson
  // step takes 2.5 frames of it. Zero counts as 1 m.
  const struct {
    double size, frameStep;
  } cases[] = {{5.0, 0.05}, {0.5, 0.025}, {0.0, 0.025}};
  // 5.0 gives 0.02 × 2.5 = 0.05 and 0.5 gives 0.01 × 2.5 = 0.025. 0.0 counts as 1 m, which is not
  // above 1 m, so it also gives 0.025.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    world.extent.size = c.size;
    EXPECT_NEAR(engine->GetFrameStep(), c.frameStep, 1e-12);
  }
  world.extent.size = 5.0;
  // With a size of 5.0 the error tolerance is 5.0 × 0.01 × 0.2 = 0.01, and the assembly tolerance
  // is a tenth of that, 0.001.
  EXPECT_NEAR(engine->GetErrorTolerance(), 5.0 * 0.01 * 0.2, 1e-12);
  EXPECT_NEAR(engine->GetAssemblyTolerance(), 5.0 * 0.01 * 0.2 * 0.1, 1e-12);
  EXPECT_EQ(engine->GetSignificantDigits(), 7);
}

int gSuggestions = 0;
// Replaces suggest_external_dt: it counts each call, always suggests 0.5 for both step and
// tolerance, and returns 0 for success.
int32_t CountingSuggestion(const double*, int32_t, const double*, const double*, const double*, double* step,
                           double* tolerance) {
  ++gSuggestions;
  *step = 0.5, *tolerance = 0.5;
  return 0;
}

TEST_F(EngineTest, NoAutomaticSwitchMeansNoEngineCall) {
  EngineTableScope scope;
  EngineFunctionTable table = scope.Saved();
  table.suggest_external_dt = CountingSuggestion;
  InstallEngineFunctions(table);
  gSuggestions = 0;
  // Making the frame step, the tolerance and the two other switches manual leaves nothing
  // automatic, so neither UpdateAutomaticValues nor GetFrameStep may call the engine.
  for (const char* manual : {"dtM/", "erM/", "fixd", "asfx"}) engine->SetChoiceProperty(StrToFourCC(manual));
  engine->UpdateAutomaticValues();
  (void)engine->GetFrameStep();
  EXPECT_EQ(gSuggestions, 0);
  EXPECT_EQ(engine->GetSignificantDigits(), 7);

  // Turning only erA/ back on costs exactly one engine call on the next update.
  engine->SetChoiceProperty(FourCC("erA/"));
  engine->UpdateAutomaticValues();
  EXPECT_EQ(gSuggestions, 1);
  // The stored tolerance is the suggestion times the 0.2 factor: 0.5 × 0.2 = 0.1.
  EXPECT_DOUBLE_EQ(engine->Settings().tolerance, 0.5 * 0.2);
  EXPECT_DOUBLE_EQ(engine->Settings().frameStep, 1.0);  // frame step stays manual
}

// Always fails with 1202, which EngineToAppError maps to −108.
int32_t FailingSuggestion(const double*, int32_t, const double*, const double*, const double*, double*, double*) {
  return 1202;
}

TEST_F(EngineTest, FailingSuggestionIsRaisedMapped) {
  EngineTableScope scope;
  EngineFunctionTable table = scope.Saved();
  table.suggest_external_dt = FailingSuggestion;
  InstallEngineFunctions(table);
  // GetFrameStep asks the engine because the frame step is automatic by default. The failure is
  // raised rather than returned, and it carries the mapped error.
  EXPECT_EQ(ErrorOfFailure([&] { (void)engine->GetFrameStep(); }), -108);
}

int32_t gReadResult = 0;
// Whatever the data, answers with the code the current case put in gReadResult.
int32_t ReadAnswering(void*, char*, int32_t) { return gReadResult; }

TEST_F(EngineTest, ReaderAndMemoryErrorsOfReadWorldAreMalformedData) {
  EngineTableScope scope;
  EngineFunctionTable table = scope.Saved();
  table.read_world = ReadAnswering;
  InstallEngineFunctions(table);
  const struct {
    int32_t code;
    int16_t error;
  } cases[] = {{0, 0},         {1000, -25002}, {1013, -25002}, {1099, -25002}, {1201, -25002},
               {1299, -25002}, {1202, -108},   {1100, -28899}, {1360, -28639}, {1184, -28815}};
  // One byte is enough because the stub never looks at the data.
  char data[1] = {'F'};
  // ReadWorld maps codes differently from EngineToAppError. 1000 to 1099, 1201 and 1299 all become
  // −25002, and 1202 stays −108. Others, such as 1100, 1184 and 1360, fall back to code − 29999
  // (1100 → −28899).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    gReadResult = c.code;
    // ReadWorld returns the error instead of raising it.
    EXPECT_EQ(engine->ReadWorld(data, 1), c.error);
  }
}

TEST_F(EngineTest, ComputedSettingsRefuseValuesThatAreNotPositive) {
  // A manual frame step and tolerance give a known baseline of 0.04 and 0.001, which every refused
  // write must leave untouched.
  engine->SetChoiceProperty(FourCC("dtM/"));
  engine->SetChoiceProperty(FourCC("erM/"));
  engine->SetComputedProperty(FourCC("dt_/"), 0.04);
  engine->SetComputedProperty(FourCC("err/"), 0.001);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const char* code : {"/dt/", "dt_/", "dtI/", "err/"}) {
    // Zero, negatives, NaN and infinity are refused for every code. 4.9e-324, the smallest
    // positive double, is tried only on /dt/, where the frame step becomes its inverse.
    for (const double bad : {0.0, -1.0, nan, inf, 4.9e-324}) {
      SCOPED_TRACE(std::string(code) + " " + std::to_string(bad));
      const uint32_t fourcc = StrToFourCC(code);
      if (bad == 4.9e-324 && fourcc != FourCC("/dt/")) continue;  // only its inverse overflows
      // Each refusal is raised as −50.
      EXPECT_EQ(ErrorOfFailure([&] { engine->SetComputedProperty(fourcc, bad); }), -50);
      EXPECT_DOUBLE_EQ(engine->Settings().frameStep, 0.04);
      EXPECT_DOUBLE_EQ(engine->Settings().tolerance, 0.001);
    }
  }
  // /dt/ takes the inverse: 50 gives a frame step of 1 / 50 = 0.02.
  engine->SetComputedProperty(FourCC("/dt/"), 50.0);
  EXPECT_DOUBLE_EQ(engine->Settings().frameStep, 0.02);
}

TEST_F(EngineTest, EveryPropertyAnswersWithItsEnabledFlag) {
  // Custom mode, a locked step and every manual or fixed choice enable all the computed and short
  // properties, so they can be set and read back.
  engine->SetChoiceProperty(FourCC("Cus/"));
  engine->SetChoiceProperty(FourCC("LkT/"));
  engine->SetChoiceProperty(FourCC("dtM/"));
  engine->SetChoiceProperty(FourCC("erM/"));
  engine->SetChoiceProperty(FourCC("fixd"));
  engine->SetChoiceProperty(FourCC("asfx"));
  engine->SetChoiceProperty(FourCC("sigm"));
  engine->SetComputedProperty(FourCC("dt_/"), 0.1);
  engine->SetShortProperty(FourCC("spfr"), 4);
  engine->SetShortProperty(FourCC("sigm"), 5);
  engine->SetComputedProperty(FourCC("err/"), 0.002);
  engine->SetComputedProperty(FourCC("fixd"), 0.003);
  engine->SetComputedProperty(FourCC("asfx"), 0.004);

  const struct {
    const char* code;
    double value;
    FormulaDimension dimension;
  } computed[] = {{"dt_/", 0.1, 0x100000},  {"/dt/", 10.0, 0xF00000},    {"err/", 0.002, 0x1000000},
                  {"dtI/", 0.025, 0x100000}, {"fixd", 0.003, 0x1000000}, {"asfx", 0.004, 0x1000000}};
  // /dt/ reads back as 1 / 0.1 = 10. second starts at 1 to show that each answer sets it to 0.
  for (const auto& c : computed) {
    SCOPED_TRACE(c.code);
    double value = 0, second = 1, unused = 0;
    FormulaDimension dimension = 0;
    int16_t enabled = 0;
    ASSERT_EQ(engine->GetComputedProperty(StrToFourCC(c.code), value, second, unused,
                                          dimension, enabled),
              kHandled);
    EXPECT_NEAR(value, c.value, 1e-12);
    EXPECT_EQ(second, 0.0);
    EXPECT_EQ(dimension, c.dimension);
    EXPECT_EQ(enabled, 1);
  }
  int16_t value = 0, enabled = 0;
  engine->GetShortProperty(FourCC("spfr"), value, enabled);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(enabled, 1);
  engine->GetShortProperty(FourCC("sigm"), value, enabled);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(enabled, 1);

  // Back to automatic and variable: the same codes are disabled.
  for (const char* choice : {"VrT/", "dtA/", "erA/", "vari", "asvr", "siga"})
    engine->SetChoiceProperty(StrToFourCC(choice));
  // Once the choices are automatic and variable again, the same codes read back disabled. on
  // starts at 1, so the 0 is written by the call.
  for (const char* code : {"dt_/", "/dt/", "err/", "dtI/", "fixd", "asfx"}) {
    SCOPED_TRACE(code);
    double number = 0, second = 0, unused = 0;
    FormulaDimension dimension = 0;
    int16_t on = 1;
    engine->GetComputedProperty(StrToFourCC(code), number, second, unused, dimension,
                                on);
    EXPECT_EQ(on, 0);
  }
  // With their automatic choices back, spfr reads 1 and sigm reads 7, not the 4 and 5 stored
  // above, and both are disabled.
  engine->GetShortProperty(FourCC("spfr"), value, enabled);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(enabled, 0);
  engine->GetShortProperty(FourCC("sigm"), value, enabled);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(enabled, 0);
}

TEST_F(EngineTest, ChoicesAndSwitches) {
  const struct {
    const char* code;
    int16_t selected, enabled;
  } accurate[] = {{"Fas/", 0, 1}, {"Std/", 0, 1}, {"Acc/", 1, 1}, {"Cus/", 0, 1}, {"Eul/", 0, 1},
                  {"KT/M", 1, 1}, {"VrT/", 1, 1}, {"LkT/", 0, 1}, {"erA/", 1, 1}, {"erM/", 0, 1},
                  {"dtA/", 1, 1}, {"dtM/", 0, 1}, {"vari", 1, 1}, {"fixd", 0, 1}, {"asvr", 1, 1},
                  {"asfx", 0, 1}, {"siga", 1, 1}, {"sigm", 0, 1}};
  // In the default accurate state every choice is enabled, and one choice in each group reads
  // selected. Among the four modes, only Acc/ reads 1.
  for (const auto& c : accurate) {
    SCOPED_TRACE(c.code);
    int16_t selected = -1, enabled = -1;
    ASSERT_EQ(engine->GetChoiceProperty(StrToFourCC(c.code), selected, enabled),
              kHandled);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(enabled, c.enabled);
  }
  // After Eul/ the VrT/ choice turns disabled. enabled starts at 1 to show the call wrote it.
  engine->SetChoiceProperty(FourCC("Eul/"));
  int16_t selected = 0, enabled = 1;
  engine->GetChoiceProperty(FourCC("VrT/"), selected, enabled);
  EXPECT_EQ(enabled, 0);

  engine->SetChoiceProperty(FourCC("Acc/"));
  // the automatic switches never leave the mode; a warning switch does
  engine->SetBoolProperty(FourCC("dtA/"), 0);
  EXPECT_EQ(engine->Settings().mode, kAccurateMode);
  engine->SetBoolProperty(FourCC("R#C/"), 1);
  EXPECT_EQ(engine->Settings().mode, kCustomMode);
  const struct {
    const char* code;
    int16_t value;
  } switches[] = {{"lV^/", 0}, {"lO^/", 1}, {"R#C/", 1}, {"I#C/", 1}, {"erA/", 1}, {"dtA/", 0}};
  // Only values are compared. dtA/ reads the 0 and R#C/ the 1 set just above, and erA/ stays 1
  // even though the frame-step switch was cleared.
  for (const auto& c : switches) {
    SCOPED_TRACE(c.code);
    int16_t value = -1, on = -1;
    ASSERT_EQ(engine->GetBoolProperty(StrToFourCC(c.code), value, on), kHandled);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(EngineTest, SettingsCommandPreparesTheEditAndOpensItsDialog) {
  int16_t handled = 0;
  // handled starts at 0, so a 1 shows the command was taken. The fixture's world counts the
  // preparation and records the dialog's command and the object passed to it.
  engine->DoMenuCommand(cmdSimulationSettings, handled);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(world.prepared, 1);
  EXPECT_EQ(world.lastDialog, cmdSimulationSettings);
  EXPECT_EQ(world.lastObject, engine);
}

TEST(EngineWorlds, TheEleventhEngineFailsWithMemoryError) {
  LoadRealEngine();
  std::vector<TEngine*> engines;
  int16_t error = 0;
  // Stops at the first failing Initialize or after 11 engines. The real library accepts ten
  // worlds, so the eleventh fails with −108 and is not kept.
  while (error == 0 && engines.size() < 11) {
    auto* engine = new TEngine;
    error = ErrorOfFailure([&] { engine->Initialize(); });
    if (error == 0) engines.push_back(engine);
  }
  EXPECT_EQ(engines.size(), 10u);
  EXPECT_EQ(error, -108);
  // Deleting one of the ten makes room for the next Initialize.
  delete engines.back();
  engines.pop_back();
  auto* again = new TEngine;
  EXPECT_EQ(ErrorOfFailure([&] { again->Initialize(); }), 0);  // a freed world is free again
  engines.push_back(again);
  for (TEngine* engine : engines) delete engine;
}

// Start-up names the first function the binding needs that the library lacks.
TEST(EngineLibrary, AMissingExportIsNamed) {
  LoadRealEngine();
  // The real library's table has every entry the binding needs, so no name comes back.
  EXPECT_EQ(MissingEngineExport(EngineServices()), nullptr);
  const struct {
    const char* name;
    void (*clear)(EngineFunctionTable&);
  } cases[] = {
      {"init_engine", [](EngineFunctionTable& t) { t.init_engine = nullptr; }},
      {"new_world", [](EngineFunctionTable& t) { t.new_world = nullptr; }},
      {"read_world", [](EngineFunctionTable& t) { t.read_world = nullptr; }},
      {"run_world", [](EngineFunctionTable& t) { t.run_world = nullptr; }},
      {"suggest_external_dt", [](EngineFunctionTable& t) { t.suggest_external_dt = nullptr; }},
  };
  for (const auto& c : cases) {
    // Each row starts from a full table and clears one required entry, whose name must come back.
    EngineFunctionTable table = EngineServices();
    c.clear(table);
    EXPECT_STREQ(MissingEngineExport(table), c.name);
  }
  EngineFunctionTable spline = EngineServices();
  spline.EngineNewSpline = nullptr;  // the model's, not the binding's
  EXPECT_EQ(MissingEngineExport(spline), nullptr);
}

TEST(EngineLibrary, FreeingUnloadsAndFailsLaterCallsCleanly) {
  LoadRealEngine();
  FreeEngineLibrary();
  FreeEngineLibrary();  // nothing loaded: nothing happens
  TEngine engine;
  // With the library unloaded, Initialize fails with −108, the same error as running out of
  // worlds.
  EXPECT_EQ(ErrorOfFailure([&] { engine.Initialize(); }), -108);
  // Reloaded so that later tests find the library loaded.
  LoadRealEngine();
}

}  // namespace
