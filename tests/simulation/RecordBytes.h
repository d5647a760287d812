// A writer and a reader of record fields as bytes (16-bit integers, 32-bit
// longs, 8-byte doubles, little-endian as in the engine data), for
// byte-exact tests of records. The reader fails with -25002 past the record's end.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "TLink.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

// Collects a record in memory: each field goes into `bytes` as its own in-memory bytes, in the
// host's byte order, and each tag passed to AddTag is kept in `tags` in call order.
class ByteWriter : public TObjectWriter {
public:
  bool AlreadyWritten(TLink*) override { return false; }
  // The tag is kept even when the object is null, so a listing of tags needs no objects; with an
  // object, its fields land in `bytes` of this same writer.
  void AddTag(TLink* object, int16_t tag) override {
    tags.push_back(tag);
    if (object) object->WriteTag(tag, *this);
  }
  bool WritesInterfaceTags() const override { return true; }
  // Only the low 16 bits are kept: 70000 is written as 4464.
  void WriteShort(int32_t value) override { Put(static_cast<int16_t>(value)); }
  void WriteLong(int32_t value) override { Put(value); }
  void WriteDouble(double value) override { Put(value); }
  // The length byte plus that many characters, so a 3-character string gives 4 bytes.
  void WritePString(ConstStringPtr text) override { bytes.insert(bytes.end(), text, text + 1 + text[0]); }
  void WriteUnitCode(uint32_t code) override { Put(code); }
  void WriteFourCharCode(uint32_t code) override { Put(code); }
  void WriteHandle(Handle) override {}
  void WriteColor(const RGBColor& c) override {
    Put(c.red), Put(c.green), Put(c.blue);
  }
  void WritePoint(const ZN_CPoint& p) override { Put(p.v), Put(p.h); }
  void WriteTextStyle(const TextStyle&) override {}

  // The width is sizeof T, so the caller's type picks it: int16_t gives 2 bytes, int32_t 4, double
  // 8.
  template <class T>
  void Put(T value) {
    const auto* b = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), b, b + sizeof value);
  }

  std::vector<unsigned char> bytes;
  std::vector<int16_t> tags;
};

class ByteReader : public TObjectReader {
public:
  explicit ByteReader(std::vector<unsigned char> data) : bytes(std::move(data)) {}
  int32_t ReadShort() override { return Take<int16_t>(); }
  int32_t ReadLong() override { return Take<int32_t>(); }
  double ReadDouble() override { return Take<double>(); }
  // The characters are checked against the end before any is copied, and the cursor then moves
  // past all of them.
  void ReadPString(Str255& text) override {
    const auto length = Take<unsigned char>();
    FailIf(at + length > bytes.size());
    text.AssignCString(std::string(reinterpret_cast<const char*>(bytes.data() + at), length).c_str());
    at += length;
  }
  uint32_t ReadUnitCode() override { return Take<uint32_t>(); }
  uint32_t ReadFourCharCode() override { return Take<uint32_t>(); }
  void ReadColor(RGBColor& c) override {
    // The comma operator sequences the three reads, so red is taken first, in the order WriteColor
    // puts them.
    c.red = Take<uint16_t>(), c.green = Take<uint16_t>(), c.blue = Take<uint16_t>();
  }
  void ReadPoint(ZN_CPoint& p) override {
    p.v = Take<int16_t>();
    p.h = Take<int16_t>();
  }
  void ReadTextStyle(TextStyle&) override {}
  void ReadFormulaValue(TFormulaValue*) override {}
  void ReadHandle(Handle) override {}
  Handle KeptDataBlock() override { return nullptr; }
  void SkipItem() override {}
  void AddPendingReference(TLink*, int32_t, int32_t) override {}
  TLink* FindObjectByNumber(int32_t) override { return nullptr; }
  void ResolveReferences() override {}
  void AddTargetLink(TLink*) override {}
  void FailIf(bool condition) override {
    if (condition) Failure(-25002, 0);
  }
  // Counts each item as 2 bytes: with `at` at 4 in 10 bytes, 3 items fit (4 + 6 = 10) and 4 do
  // not.
  bool CanHoldItems(int32_t count) const override { return at + 2 * static_cast<size_t>(count) <= bytes.size(); }
  bool IsSnapshotRead() const override { return false; }

  template <class T>
  T Take() {
    // The check comes before the copy, so a failed read reads nothing past the end and leaves `at`
    // unchanged; memcpy also avoids an unaligned access.
    FailIf(at + sizeof(T) > bytes.size());
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return value;
  }

  std::vector<unsigned char> bytes;
  size_t at = 0;
};
