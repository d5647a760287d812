// The history buffer: the caller's block that run_world appends one frame to
// per call; its layout is the public one of qleng.h.
#pragma once

#include <cstdint>
#include <vector>

#include "base/object_list.h"
#include "qleng.h"

namespace qleng {

class world_model;

// Byte offsets of the header fields (32-bit integers, the frame step a double).
enum history_field : int32_t {
  history_format_at = QLENG_HISTORY_FORMAT_AT,
  history_frame_step_at = QLENG_HISTORY_FRAME_STEP_AT,
  history_ring_capacity_at = QLENG_HISTORY_RING_CAPACITY_AT,
  history_frames_stored_at = QLENG_HISTORY_FRAMES_STORED_AT,
  history_frame_doubles_at = QLENG_HISTORY_FRAME_DOUBLES_AT,
  history_header_bytes = QLENG_HISTORY_HEADER_BYTES,
};
inline constexpr int32_t history_format = QLENG_HISTORY_FORMAT;
// The caller did not give the buffer's size (load_hist).
inline constexpr int32_t history_size_unknown = -1;

struct history_cursor {
  uint8_t* buffer = nullptr;
  int32_t offset = 0;
  // The aligned copy that objects write their frame values into, kept from
  // frame to frame.
  std::vector<double> scratch;
};

// Slot of frame number n (from 1): frames one after another without a ring;
// with one, the first frame keeps slot 0 and later ones cycle through slots
// 1 to capacity.
int32_t history_slot(int32_t n, int32_t ring_capacity);
// Doubles per frame of the model: 8 per body, 3 per point that is not a gear
// point, and the extra state of every variable list.
int32_t history_frame_layout(world_model& model);

// Places the cursor at the next frame's slot and answers the number of frames
// stored; 1201 when the frame does not fit, 1203 when the stored frames have
// another layout (growing the buffer would not help).
int32_t history_prepare_frame(history_cursor& cursor, void* buffer, int32_t bytes);
void history_write_objects(history_cursor& cursor, const object_list& objects);
void history_count_frame(history_cursor& cursor);
int32_t history_frame_count(const history_cursor& cursor);
// Refreshes the layout fields and gives the first byte of the last stored
// frame (slot 0 when none is stored); answers the number of frames stored.
// Frames start at byte 44 by the format, off the 8-byte boundary of their
// doubles: they are read by copying bytes out. Refuses with 1203 a
// buffer whose stored frames have another layout, with 1201 one whose frames
// lie outside its size.
int32_t history_last_frame(history_cursor& cursor, void* buffer, int32_t bytes, const uint8_t** frame);
// Sets every body's state from the last stored frame; answers the number of
// frames stored (the model's time is then frame step x (frames - 1)).
int32_t history_restore_bodies(history_cursor& cursor, void* buffer, int32_t bytes, world_model& model);

}  // namespace qleng
