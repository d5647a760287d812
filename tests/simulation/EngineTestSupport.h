// Shared set-up of the engine binding's tests: the real engine library, a
// world double that reports a chosen extent, and a scope that puts the
// engine table back after a test replaced entries of it.
#pragma once

#include <gtest/gtest.h>

#include "EngineLibrary.h"
#include "EngineServices.h"
#include "TEngine.h"
#include "TEngineWorld.h"
#include "ZNException.h"

inline void LoadRealEngine() { ASSERT_EQ(ErrorOfFailure([] { InitEngineLibrary(); }), 0) << EngineLibraryError(); }

class ExtentWorld : public TEngineWorld {
public:
  WorldExtent GetWorldExtent() override { return extent; }
  void PrepareModelEdit() override { ++prepared; }
  TCommand* NewSelectionDialogCommand(int16_t dialog, TLink* object) override {
    lastDialog = dialog, lastObject = object;
    return nullptr;
  }

  WorldExtent extent{1.0, 1, 0.0, 1.0, 1.0};
  int prepared = 0;
  int16_t lastDialog = 0;
  TLink* lastObject = nullptr;
};

// Restores the engine table the test found when it ends.
class EngineTableScope {
public:
  EngineTableScope() : fSaved(EngineServices()) {}
  ~EngineTableScope() { InstallEngineFunctions(fSaved); }
  EngineTableScope(const EngineTableScope&) = delete;
  EngineTableScope& operator=(const EngineTableScope&) = delete;
  const EngineFunctionTable& Saved() const { return fSaved; }

private:
  EngineFunctionTable fSaved;
};

// An engine on the real library serving the world double, over the base
// fixture. Each suite starts the engine and frees it at its end, as the
// other engine suites do.
template <class Base>
class EngineTestOn : public Base {
protected:
  static void SetUpTestSuite() {
    FreeEngineLibrary();  // whatever an earlier suite left: the suite starts on a fresh engine
    LoadRealEngine();
  }
  static void TearDownTestSuite() { EngineServices().free_engine(); }

  void SetUp() override {
    Base::SetUp();
    LoadRealEngine();
    engine = new TEngine;
    ASSERT_EQ(ErrorOfFailure([&] { engine->Initialize(); }), 0);
    engine->SetEngineWorld(&world);
  }
  void TearDown() override {
    delete engine;
    Base::TearDown();
  }

  ExtentWorld world;
  TEngine* engine = nullptr;
};

using EngineTest = EngineTestOn<::testing::Test>;
