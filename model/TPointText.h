// Point lists as text, for the things that copy and paste their vertex
// tables: a source of points read from the clipboard's text and a buffered
// writer of points and numbers in display units. The documents provide both
// through the factories they install; without them things make none.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "TFormulaValue.h"
#include "Vector2D.h"

class TPointSource {
public:
  virtual ~TPointSource() = default;
  virtual bool AtEnd() = 0;
  virtual Vector2D Current() = 0;
  // A token that is not a number fails with -25117.
  virtual void Next() = 0;
};

class TPointTextWriter {
public:
  virtual ~TPointTextWriter() = default;
  virtual void WritePoint(const Vector2D& point, FormulaDimension dimension) = 0;
  virtual void WriteNumber(double value, FormulaDimension dimension) = 0;
  virtual void WriteTabs(int16_t count) = 0;
  virtual void WriteLineEnd() = 0;
  // Hands out the collected text; the caller owns it.
  virtual Handle TakeText() = 0;
};

// A source over the text handle, which it takes over.
using PointSourceFactory = TPointSource* (*)(Handle text, TFormulaContext* context);
using PointTextWriterFactory = TPointTextWriter* (*)(TFormulaContext* context);
void SetPointTextFactories(PointSourceFactory source, PointTextWriterFactory writer);
PointSourceFactory GetPointSourceFactory();
PointTextWriterFactory GetPointTextWriterFactory();
