/*
 * Writes and reads the world's settings records item by item. Each reader takes the items in the
 * same order its writer puts them, so the two must change together. Several booleans are stored
 * inverted, the background colour is stored complemented, and groups of flags are packed into
 * bytes through Bit. ReadWorldRecord reads into a copy and stores the copy back only after the
 * whole record has been read, so a failure thrown while reading leaves the caller's settings as
 * they were.
 */
#include "WorldSettingsRecords.h"

#include "TEngine.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

RGBColor Complement(const RGBColor& c) {
  // Every channel is inverted bit by bit, and both the writer and the reader apply this, so the
  // two undo each other. White, 0xFFFF, is stored as 0.
  return {static_cast<uint16_t>(~c.red), static_cast<uint16_t>(~c.green), static_cast<uint16_t>(~c.blue)};
}

// For example, Bit(true, 2) is 4 and Bit(false, 2) is 0.
int Bit(bool on, int bit) { return on ? 1 << bit : 0; }

void WriteStuff(const WorldSettings& s, TObjectWriter& w) {
  w.WriteShort(s.frameSkip);
  w.WriteShort(s.stopBehaviour);
  w.WriteBoolean(s.saveViewPosition);
  // gridSnap, secondGrid, wrTH1 and wrTH2 go out negated, and ReadStuff negates them back.
  w.WriteBoolean(!s.gridSnap);
  w.WriteBoolean(!s.secondGrid);
  w.WriteDouble(s.fixedGridSpacing);
  w.WriteBoolean(s.switchA);
  w.WriteBoolean(s.switchB);
  w.WriteBoolean(s.switchC);
  w.WriteBoolean(!s.wrTH1);
  w.WriteBoolean(!s.wrTH2);
  w.WriteColor(Complement(s.background));
  // Bit 0 holds back and bit 1 holds doubleBuffered.
  w.WriteByte(Bit(s.back, 0) | Bit(s.doubleBuffered, 1));
  w.NullOperationA(17);
}

void ReadStuff(WorldSettings& s, TObjectReader& r) {
  s.frameSkip = static_cast<int16_t>(r.ReadShort());
  s.stopBehaviour = static_cast<int16_t>(r.ReadShort());
  s.saveViewPosition = r.ReadBoolean();
  s.gridSnap = !r.ReadBoolean();
  s.secondGrid = !r.ReadBoolean();
  s.fixedGridSpacing = r.ReadDouble();
  // The stored switchA item is read only to keep the stream in step with the writer's order.
  r.ReadBoolean();
  s.switchA = true;  // whatever the record holds
  s.switchB = r.ReadBoolean();
  s.switchC = r.ReadBoolean();
  s.wrTH1 = !r.ReadBoolean();
  s.wrTH2 = !r.ReadBoolean();
  RGBColor stored;
  r.ReadColor(stored);
  s.background = Complement(stored);
  const int32_t flags = r.ReadByte();
  s.back = (flags & 1) != 0;
  s.doubleBuffered = (flags & 2) != 0;
}

void WriteViewRelated(const WorldSettings& s, const WindowFrameMetrics& m, TObjectWriter& w) {
  ZN_CPoint size = s.contentSize, topLeft = s.topLeft;
  // With a window, the size is taken from the normal rectangle minus the frame. A rectangle 820
  // wide with a frameWidth of 10 gives 800. The height also loses the caption. Without a window,
  // the stored contentSize and topLeft are written.
  if (s.hasWindow) {
    const ZN_CRect& n = s.placement.normal;
    size.h = static_cast<int16_t>(n.right - n.left - 2 * m.frameWidth);
    size.v = static_cast<int16_t>(n.bottom - n.top - m.captionHeight - 2 * m.frameHeight);
    topLeft = ZN_CPoint(n.left, n.top);
  }
  w.WritePoint(size);
  w.WritePoint(topLeft);
  // This item is always written as true, and ReadViewRelated reads it and drops it.
  w.WriteBoolean(true);
  w.WriteBoolean(s.scrollBars);
  // Bit 1 is set when inline editing is off, and bit 0 holds the frame indicator. The reader tests
  // bit 1 against zero.
  w.WriteByte(Bit(!s.inlineEditing, 1) | Bit(s.frameIndicator, 0));
  // Bit 3 is set when the help ribbon is off. Bit 2 holds the grid, bit 1 the rulers and bit 0 the
  // coordinates.
  w.WriteByte(Bit(!s.helpRibbon, 3) | Bit(s.gridShown, 2) | Bit(s.rulers, 1) | Bit(s.coordinates, 0));
  w.NullOperationA(1);
  w.WriteByte(s.drawingSpeed);
}

void ReadViewRelated(WorldSettings& s, TObjectReader& r) {
  r.ReadPoint(s.contentSize);
  r.ReadPoint(s.topLeft);
  r.ReadBoolean();
  s.scrollBars = r.ReadBoolean();
  const int32_t window = r.ReadByte();
  s.inlineEditing = (window & 2) == 0;
  s.frameIndicator = (window & 1) != 0;
  const int32_t view = r.ReadByte();
  s.helpRibbon = (view & 8) == 0;
  s.gridShown = (view & 4) != 0;
  s.rulers = (view & 2) != 0;
  s.coordinates = (view & 1) != 0;
  const int32_t speed = r.ReadByte();
  // A speed outside kForceFast to kAutoSpeed fails the read before the settings copy is stored
  // back.
  r.FailIf(speed < kForceFast || speed > kAutoSpeed);
  s.drawingSpeed = static_cast<int16_t>(speed);
}

void WritePlacement(const WorldSettings& s, TObjectWriter& w) {
  // Without a window, a default placement goes out: length 44 and everything else zero.
  const WorldPlacement p = s.hasWindow ? s.placement : WorldPlacement{44, 0, 0, {0, 0}, {0, 0}, {0, 0, 0, 0}};
  w.WriteShort(p.length);
  w.WriteShort(p.flags);
  w.WriteShort(p.showCommand);
  w.WritePoint(p.minimised);
  w.WritePoint(p.maximised);
  w.WritePoint(ZN_CPoint(p.normal.left, p.normal.top));
  w.WritePoint(ZN_CPoint(p.normal.right, p.normal.bottom));
}

void ReadPlacement(WorldSettings& s, TObjectReader& r) {
  WorldPlacement& p = s.placement;
  p.length = static_cast<int16_t>(r.ReadShort());
  p.flags = static_cast<int16_t>(r.ReadShort());
  p.showCommand = static_cast<int16_t>(r.ReadShort());
  r.ReadPoint(p.minimised);
  r.ReadPoint(p.maximised);
  ZN_CPoint topLeft, bottomRight;
  r.ReadPoint(topLeft);
  r.ReadPoint(bottomRight);
  p.normal = {topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

}  // namespace

bool WriteWorldRecord(int16_t tag, const WorldSettings& s, const WindowFrameMetrics& metrics, TObjectWriter& w) {
  switch (tag) {
    case tagUIWorldSwitches:
      // Bit 0 holds switch1089 and bit 1 holds switch1026, matching the reader.
      w.WriteByte(Bit(s.switch1089, 0) | Bit(s.switch1026, 1));
      return true;
    case tagUIStuff:
      WriteStuff(s, w);
      return true;
    case tagUIWorldViewRelated:
      WriteViewRelated(s, metrics, w);
      return true;
    case tagUIPlayOnly:
      // While saving with the play-only choice, 3 is written, with both bits set. Otherwise only
      // bit 0 carries playOnly, and playOnlySecond is not written.
      w.WriteShort(s.savingPlayOnly ? 3 : Bit(s.playOnly, 0));
      return true;
    case tagUIWindowPlacement:
      WritePlacement(s, w);
      return true;
    // Record 10000 has no items. Reading it only sets initialState.
    case tagMacInitialState:
      return true;
    default:
      // An unknown tag answers false and writes nothing, so the caller can handle the tag itself.
      return false;
  }
}

bool ReadWorldRecord(int16_t tag, WorldSettings& settings, TObjectReader& reader) {
  // All reads go into this copy, so the caller's settings stay unchanged until the record has been
  // read through.
  WorldSettings read = settings;
  switch (tag) {
    case tagUIWorldSwitches: {
      const int32_t bits = reader.ReadByte();
      read.switch1089 = (bits & 1) != 0;
      read.switch1026 = (bits & 2) != 0;
      break;
    }
    case tagUIStuff:
      ReadStuff(read, reader);
      break;
    case tagUIWorldViewRelated:
      ReadViewRelated(read, reader);
      break;
    case tagUIPlayOnly: {
      const int32_t flags = reader.ReadShort();
      read.playOnly = (flags & 1) != 0;
      read.playOnlySecond = (flags & 2) != 0;
      break;
    }
    case tagUIWindowPlacement:
      ReadPlacement(read, reader);
      break;
    case tagMacInitialState:
      read.initialState = true;
      break;
    default:
      return false;
  }
  settings = read;
  return true;
}

// Without an engine, the step is 1.0.
double WorldFrameStep(TEngine* engine) { return engine ? engine->GetFrameStep() : 1.0; }
