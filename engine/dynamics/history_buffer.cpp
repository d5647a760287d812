/*
 * Keeps a caller-owned byte block made of a header and then frames of doubles, with the block held
 * by a history_cursor. history_prepare_frame checks the header and sets the cursor's offset to the
 * next frame's slot. history_write_objects then copies each object's extra state there, and
 * history_count_frame finally raises the stored count. history_last_frame finds the newest frame
 * for reading, and history_restore_bodies loads body states from it. Once any frame is stored, the
 * model's current frame layout must match the one in the header.
 */
#include "dynamics/history_buffer.h"

#include <climits>
#include <cstring>
#include <vector>

#include "base/engine_error.h"
#include "base/engine_progress.h"
#include "base/type_codes.h"
#include "objects/model_object.h"
#include "objects/world_model.h"

namespace qleng {

namespace {

int32_t get32(const uint8_t* buffer, int32_t at) {
  int32_t v;
  std::memcpy(&v, buffer + at, sizeof v);
  return v;
}

void put32(uint8_t* buffer, int32_t at, int32_t v) { std::memcpy(buffer + at, &v, sizeof v); }

void write_layout(uint8_t* buffer, const world_model& model, int32_t doubles) {
  put32(buffer, history_format_at, history_format);
  std::memcpy(buffer + history_frame_step_at, &model.settings.frame_step, sizeof(double));
  put32(buffer, history_frame_doubles_at, doubles);
}

int64_t slot_offset(int32_t slot, int32_t doubles) {
  // Computed in 64 bits so that large slots do not overflow: slot 3 with 10 doubles lies at
  // history_header_bytes + 240.
  return history_header_bytes + static_cast<int64_t>(slot) * doubles * 8;
}

// The header's counts as the caller left them: frames stored and the ring
// capacity may not be negative.
void check_header(const uint8_t* buffer) {
  if (get32(buffer, history_frames_stored_at) < 0 || get32(buffer, history_ring_capacity_at) < 0)
    raise_error(code_history_full);
}

}  // namespace

int32_t history_slot(int32_t n, int32_t ring_capacity) {
  // Without a ring, frame n sits in slot n - 1.
  if (ring_capacity <= 0) return n - 1;
  if (n <= 1) return 0;
  // With capacity 3, frames 2, 3 and 4 take slots 1, 2 and 3, and frame 5 wraps back to slot 1.
  return (n - 2) % ring_capacity + 1;
}

int32_t history_frame_layout(world_model& model) {
  int32_t doubles = 8 * model.bodies.count();
  for (int32_t i = 0; i < model.points.count(); ++i) {
    if (model.points.at<model_object>(i)->type_code() != object_type::gear_point) doubles += 3;
  }
  for (int32_t i = 0; i < model.variable_lists.count(); ++i) {
    doubles += model.variable_lists.at<model_object>(i)->extra_state_size() / 8;
  }
  return doubles;
}

int32_t history_prepare_frame(history_cursor& cursor, void* buffer, int32_t bytes) {
  if (buffer == nullptr || bytes < history_header_bytes) raise_error(code_history_full);
  uint8_t* b = static_cast<uint8_t*>(buffer);
  cursor.buffer = b;
  check_header(b);
  const int32_t stored = get32(b, history_frames_stored_at);
  // Refused here because history_count_frame adds 1 to the count.
  if (stored == INT32_MAX) raise_error(code_history_full);
  const int32_t doubles = history_frame_layout(*current_model());
  // The first frame records the layout, and every later frame must match it.
  if (stored == 0) write_layout(b, *current_model(), doubles);
  else if (get32(b, history_frame_doubles_at) != doubles) raise_error(code_history_layout);
  const int64_t offset = slot_offset(history_slot(stored + 1, get32(b, history_ring_capacity_at)), doubles);
  if (offset + static_cast<int64_t>(doubles) * 8 > bytes) raise_error(code_history_full);
  cursor.offset = static_cast<int32_t>(offset);
  return stored;
}

// Frames begin 4 bytes past an 8-byte boundary: the objects write into an
// aligned copy, which then goes to the frame.
void history_write_objects(history_cursor& cursor, const object_list& objects) {
  const int32_t count = objects.count();
  if (count == 0) return;
  int64_t room = 0;
  for (int32_t i = 0; i < count; ++i) room += objects.at<model_object>(i)->extra_state_size() / 8;
  std::vector<double>& values = cursor.scratch;
  // The scratch vector is reused, so its capacity carries over from frame to frame.
  values.resize(static_cast<size_t>(room));
  double* at = values.data();
  guarded_pass_on(
      [&] {
        for (int32_t i = 0; i < count; ++i) {
          objects.at<model_object>(i)->write_extra_state(at);
          if (i % 5 == 4) report_count(i, count);
        }
      },
      [] {});
  // Counts the bytes by how far the objects moved at, not by room.
  const size_t written = static_cast<size_t>(at - values.data()) * sizeof(double);
  if (written > 0) std::memcpy(cursor.buffer + cursor.offset, values.data(), written);
  cursor.offset += static_cast<int32_t>(written);
}

void history_count_frame(history_cursor& cursor) {
  // The new frame counts as stored only once this runs after its values are written.
  put32(cursor.buffer, history_frames_stored_at, history_frame_count(cursor) + 1);
}

int32_t history_frame_count(const history_cursor& cursor) {
  return get32(cursor.buffer, history_frames_stored_at);
}

int32_t history_last_frame(history_cursor& cursor, void* buffer, int32_t bytes, const uint8_t** frame) {
  // With the size unknown, every bounds check against bytes is skipped.
  const bool size_known = bytes != history_size_unknown;
  if (buffer == nullptr || (size_known && bytes < history_header_bytes)) raise_error(code_history_full);
  uint8_t* b = static_cast<uint8_t*>(buffer);
  cursor.buffer = b;
  check_header(b);
  const int32_t stored = get32(b, history_frames_stored_at);
  const int32_t doubles = history_frame_layout(*current_model());
  // With no frames stored, slot 0 is returned without a bounds check.
  int32_t slot = 0;
  if (stored > 0) {
    if (get32(b, history_frame_doubles_at) != doubles) raise_error(code_history_layout);
    slot = history_slot(stored, get32(b, history_ring_capacity_at));
    if (size_known && slot_offset(slot + 1, doubles) > bytes) raise_error(code_history_full);
  }
  // Runs even when frames are stored, which rewrites the format and frame step from the current
  // model.
  write_layout(b, *current_model(), doubles);
  *frame = b + slot_offset(slot, doubles);
  return stored;
}

int32_t history_restore_bodies(history_cursor& cursor, void* buffer, int32_t bytes, world_model& model) {
  const uint8_t* frame = nullptr;
  const int32_t stored = history_last_frame(cursor, buffer, bytes, &frame);
  // Bodies are left untouched when the buffer holds no frame.
  if (stored > 0) model.set_body_states(frame);
  return stored;
}

}  // namespace qleng
