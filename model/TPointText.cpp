/*
 * Keeps the factories the documents install in file-local pointers. Each SetPointTextFactories
 * call replaces both, and both getters answer null until it has run.
 */
#include "TPointText.h"

namespace {
PointSourceFactory gSourceFactory = nullptr;
PointTextWriterFactory gWriterFactory = nullptr;
}  // namespace

void SetPointTextFactories(PointSourceFactory source, PointTextWriterFactory writer) {
  gSourceFactory = source;
  gWriterFactory = writer;
}

PointSourceFactory GetPointSourceFactory() { return gSourceFactory; }
PointTextWriterFactory GetPointTextWriterFactory() { return gWriterFactory; }
