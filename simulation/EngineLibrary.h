// The engine library for the whole program: loaded once at start-up (before
// any document), its exports bound by name into the engine services table,
// its registry made by init_engine, and the engine binding's class
// registered; freed at exit.
#pragma once

#include <string>

#include "EngineServices.h"

// Failures of the binding, with the Macintosh code-fragment numbers.
inline constexpr int16_t kEngineLibraryMissing = -2801;
inline constexpr int16_t kEngineFunctionMissing = -2805;

// Loads "qleng.dll" (libqleng.so in the program directory). A missing library
// fails with kEngineLibraryMissing, a missing export with
// kEngineFunctionMissing (EngineLibraryError names it), a failing
// init_engine with its mapped code; on any failure nothing stays loaded.
void InitEngineLibrary();
// Calls free_engine and unloads the library; does nothing when none is loaded.
void FreeEngineLibrary();
// What the last failed InitEngineLibrary lacked, for the start-up report.
const std::string& EngineLibraryError();
// The first export the binding calls that the table lacks, or null.
const char* MissingEngineExport(const EngineFunctionTable& table);
