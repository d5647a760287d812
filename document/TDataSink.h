// The text output family: TDataSink holds the target (a handle and maybe a
// stream over it); TTextFormatter declares the typed writes and knows the
// document's unit context, so that numbers can be written in the user's
// units; TBufferedTextWriter writes plain text (tabs, lines ended by CR LF)
// into its handle and can flush what it collected into a file.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "PString.h"
#include "TFormulaValue.h"
#include "TObject.h"
#include "Vector2D.h"

class TFile;
class TStream;

class TDataSink : public TObject {
  ZN_CLASS_ID(TObject, 572)

public:
  TDataSink() = default;
  ~TDataSink() override;

  // Makes a handle of the initial size (owned) and/or the stream over it;
  // a failure frees the sink and passes on.
  void Init(int32_t initialSize, int16_t makeHandle, int16_t makeStream);
  void TakeHandle(Handle handle, int16_t owns);
  virtual TStream* MakeStream() { return nullptr; }

  TStream* GetStream() const { return fStream; }
  Handle GetHandle() const { return fHandle; }

protected:
  // Resizes the owned handle to the initial size (keep-size) or to 0.
  void ResizeAttached(Handle handle, int16_t keepSize);
  // Cuts the handle to the text length and hands it out; the stream goes back to 0.
  Handle HandOut(int32_t length);

  TStream* fStream = nullptr;
  Handle fHandle = nullptr;
  int16_t fOwnsHandle = 0;
  int32_t fInitialSize = 0;
};

class TTextFormatter : public TDataSink {
  ZN_CLASS_ID(TDataSink, 573)

public:
  // (unit context, initial size, units on, make handle, make stream): -108
  // when units are on without a unit context.
  void Init(TFormulaContext* units, int32_t initialSize, int16_t unitsOn, int16_t makeHandle, int16_t makeStream);
  void SetDimension(FormulaDimension dimension, int16_t enable);

  virtual void BeginDocument() {}
  virtual void EndDocument() {}
  virtual void WriteBoolean(int16_t /*flag*/) {}
  virtual void WriteByte(int16_t /*value*/) {}
  virtual void WriteShort(int16_t value) { WriteLong(value); }
  virtual void WriteDouble(double value, FormulaDimension dimension);
  virtual void WriteLong(int32_t value);
  virtual void WriteQuoted(const Str255& text, int16_t quoted);
  virtual void WritePoint(const Vector2D& point, FormulaDimension dimension);
  virtual void WriteRectangle(const double* /*rectangle*/, FormulaDimension /*dimension*/) {}
  virtual void WriteBytes(const void* /*bytes*/, int32_t /*count*/) {}
  virtual void WritePString(const Str255& text);
  virtual Handle DetachHandle();
  // Owns the handle; sized to the initial size with keep-size, else to 0.
  virtual void AttachHandle(Handle handle, int16_t unused, int16_t keepSize);
  virtual int32_t GetLength();

  double GetUnitFactor() const { return fUnitFactor; }
  bool UnitsOn() const { return fUnitsOn != 0; }

protected:
  TFormulaContext* fUnits = nullptr;
  int16_t fUnitsOn = 0;
  FormulaDimension fDimension = 0;
  double fUnitFactor = 1.0;
};

class TBufferedTextWriter : public TTextFormatter {
  ZN_CLASS_ID(TTextFormatter, 575)

public:
  static constexpr int32_t kGrowthStep = 16;
  static constexpr int16_t kNoTarget = -1;

  // (unit context, initial size, target reference, units on, make handle,
  // make stream): -108 without a unit context.
  void IBufferedTextWriter(TFormulaContext* units, int32_t initialSize, int16_t targetReference, int16_t unitsOn,
                           int16_t makeHandle, int16_t makeStream);
  TStream* MakeStream() override;
  void WriteBytes(const void* bytes, int32_t count) override;
  Handle DetachHandle() override;
  virtual void WriteLine(const Str255& text);
  void WriteTabs(int16_t n);
  void WriteLineEnd();
  void SetTarget(TFile* file) { fTargetFile = file; }
  void SetTargetReference(int16_t reference) { fTargetReference = reference; }
  // Appends the collected text to the target file and starts again from the
  // handle's start; answers the file's error (0 when nothing was written).
  int16_t Flush();

  int32_t GetBytesWritten() const { return fBytesWritten; }

private:
  int32_t TextLength();

  int32_t fBytesWritten = 0;
  int32_t fGrowthStep = kGrowthStep;
  TFile* fTargetFile = nullptr;
  int16_t fTargetReference = kNoTarget;
};
