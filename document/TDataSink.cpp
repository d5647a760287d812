/*
 * Collects text output in a handle, either through a stream over it or by direct copies tracked by
 * a byte count. TDataSink records whether it owns the handle, which decides whether destruction
 * disposes of it; HandOut gives that ownership away. TTextFormatter turns numbers into text,
 * through the unit context when one is set. TBufferedTextWriter grows its handle as bytes arrive
 * and can flush them to a file, after which writing starts again at the handle's start.
 */
#include "TDataSink.h"

#include <algorithm>
#include <cstring>

#include "Numerics.h"
#include "TFile.h"
#include "THandleStream.h"
#include "ZNException.h"

namespace {
constexpr int16_t kAllDigits = 32767;
}  // namespace

// The stream is always deleted; the handle only while the sink still owns it.
TDataSink::~TDataSink() {
  delete fStream;
  if (fOwnsHandle) DisposeIfHandle(fHandle);
}

void TDataSink::Init(int32_t initialSize, int16_t makeHandle, int16_t makeStream) {
  try {
    fInitialSize = initialSize;
    if (makeHandle) {
      fHandle = NewHandle(initialSize);
      FailNIL(fHandle);
      fOwnsHandle = 1;
    }
    if (makeStream) {
      fStream = MakeStream();
      FailNIL(fStream);
    }
  } catch (ZNException*) {
    Free();
    throw;
  }
}

void TDataSink::TakeHandle(Handle handle, int16_t owns) {
  fHandle = handle;
  fOwnsHandle = owns;
}

void TDataSink::ResizeAttached(Handle handle, int16_t keepSize) {
  fHandle = handle;
  fOwnsHandle = 1;
  SetHandleSizeOrFail(handle, keepSize ? fInitialSize : 0);
}

Handle TDataSink::HandOut(int32_t length) {
  Handle handle = fHandle;
  // The handle is only ever shrunk to length, never grown; clearing ownership keeps the destructor
  // from disposing of a handle the caller now holds.
  if (handle && GetHandleSize(handle) > length) SetHandleSize(handle, length);
  fOwnsHandle = 0;
  if (fStream) fStream->SetPosition(0);
  return handle;
}

void TTextFormatter::Init(TFormulaContext* units, int32_t initialSize, int16_t unitsOn, int16_t makeHandle,
                          int16_t makeStream) {
  // Fields are reset before the base Init so that a failure there frees a formatter with units
  // off.
  fUnits = nullptr;
  fUnitsOn = 0;
  fDimension = 0;
  fUnitFactor = 1.0;
  TDataSink::Init(initialSize, makeHandle, makeStream);
  if (unitsOn && !units) {
    Free();
    Failure(kMemoryFull, 0);
  }
  fUnits = units;
  fUnitsOn = unitsOn;
}

void TTextFormatter::SetDimension(FormulaDimension dimension, int16_t enable) {
  fDimension = dimension;
  // Units count as on only when enabled and a unit context exists; ToDisplayUnits scales a factor
  // that starts at 1.0.
  fUnitsOn = enable && fUnits ? 1 : 0;
  if (!fUnitsOn) return;
  double factor = 1.0;
  fUnits->ToDisplayUnits(factor, dimension);
  fUnitFactor = factor;
}

void TTextFormatter::WriteLong(int32_t value) { WritePString(NumToString(value)); }

void TTextFormatter::WriteDouble(double value, FormulaDimension dimension) {
  Str255 text;
  // With units off the dimension is replaced by 0; without a unit context FormatNumber is used
  // directly.
  if (fUnits)
    fUnits->FormatValue(value, fUnitsOn ? dimension : 0, kAllDigits, text);
  else
    FormatNumber(value, kAllDigits, text);
  WritePString(text);
}

void TTextFormatter::WriteQuoted(const Str255& text, int16_t quoted) {
  if (quoted) WriteBytes("\"", 1);
  WritePString(text);
  if (quoted) WriteBytes("\"", 1);
}

void TTextFormatter::WritePoint(const Vector2D& point, FormulaDimension dimension) {
  WriteDouble(point.x, dimension);
  WriteBytes("\t", 1);
  WriteDouble(point.y, dimension);
}

void TTextFormatter::WritePString(const Str255& text) { WriteBytes(text.Text(), text.Length()); }

Handle TTextFormatter::DetachHandle() { return HandOut(fHandle ? GetHandleSize(fHandle) : 0); }

void TTextFormatter::AttachHandle(Handle handle, int16_t /*unused*/, int16_t keepSize) {
  ResizeAttached(handle, keepSize);
}

int32_t TTextFormatter::GetLength() {
  if (fStream) return fStream->GetPosition();
  return fHandle ? GetHandleSize(fHandle) : 0;
}

void TBufferedTextWriter::IBufferedTextWriter(TFormulaContext* units, int32_t initialSize, int16_t targetReference,
                                              int16_t unitsOn, int16_t makeHandle, int16_t makeStream) {
  fBytesWritten = 0;
  fGrowthStep = kGrowthStep;
  fTargetReference = targetReference;
  TTextFormatter::Init(units, initialSize, unitsOn, makeHandle, makeStream);
  if (!units) {
    Free();
    Failure(kMemoryFull, 0);
  }
}

TStream* TBufferedTextWriter::MakeStream() { return NewHandleStream(0, fHandle); }

void TBufferedTextWriter::WriteBytes(const void* bytes, int32_t count) {
  if (fStream) {
    fStream->Write(count, bytes);
    return;
  }
  FailNIL(fHandle);
  // The handle grows by at least kGrowthStep: with 10 bytes written into a 20-byte handle, writing
  // 15 gives 25 > 20, so the size becomes 10 + max(15, 16) = 26.
  if (fBytesWritten + count > GetHandleSize(fHandle))
    SetHandleSizeOrFail(fHandle, fBytesWritten + std::max(count, fGrowthStep));
  std::memcpy(*fHandle + fBytesWritten, bytes, static_cast<size_t>(count));
  fBytesWritten += count;
}

int32_t TBufferedTextWriter::TextLength() { return fStream ? fStream->GetPosition() : fBytesWritten; }

Handle TBufferedTextWriter::DetachHandle() {
  // Only the written bytes are handed out, so unused growth space is cut off.
  Handle handle = HandOut(TextLength());
  fBytesWritten = 0;
  return handle;
}

void TBufferedTextWriter::WriteLine(const Str255& text) {
  WritePString(text);
  WriteLineEnd();
}

void TBufferedTextWriter::WriteTabs(int16_t n) {
  for (int16_t i = 0; i < n; ++i) WriteBytes("\t", 1);
}

void TBufferedTextWriter::WriteLineEnd() { WriteBytes("\r\n", 2); }

int16_t TBufferedTextWriter::Flush() {
  // Nothing is written, and 0 is answered, unless the writer owns its handle and has a target
  // reference, a handle and a target file.
  if (!fOwnsHandle || fTargetReference == kNoTarget || !fHandle || !fTargetFile) return 0;
  int32_t count = TextLength();
  HLock(fHandle);
  const int16_t error = fTargetFile->Write(*fHandle, count);
  HUnlock(fHandle);
  // On a write error the byte count and position stay as they were, so the collected text is kept.
  if (error != 0) return error;
  fBytesWritten = 0;
  if (fStream) fStream->SetPosition(0);
  return 0;
}
