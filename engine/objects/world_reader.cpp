/*
 * Reads a world description into engine objects. read_world_text wraps the text in a token reader,
 * and world_reader skips the header, then reads one record at a time until the input ends. Record
 * 41 fills the settings; any other code makes an object through the registry, which reads its own
 * fields and then joins the list or is released. On a failure every object collected is released
 * and the list emptied.
 */
#include "objects/world_reader.h"

#include "base/engine_error.h"
#include "base/engine_progress.h"
#include "objects/engine_registry.h"
#include "objects/model_object.h"
#include "objects/world_settings.h"
#include "qleng.h"

namespace qleng {

world_reader::world_reader(token_reader& in, handle_list& objects, world_settings& settings)
    : in_(in), objects_(objects), settings_(settings) {}

void world_reader::read_world_header() {
  // The first byte picks the header form, and 'F' also switches the reader to binary mode; each
  // form is only skipped, nothing of it is kept.
  const uint8_t first = in_.peek_byte();
  if (first == 'F') {
    in_.mode = token_reader::binary_mode;
    for (int i = 0; i < 4; ++i) in_.get_byte();
    in_.read_string();
  } else if (first == 'P') {
    for (int i = 0; i < 8; ++i) in_.read_char();
    for (int i = 0; i < 10; ++i) in_.read_string();
  } else {
    in_.read_integer();
  }
  while (read_world_record() != 0) report_fraction(0.0);
  if (in_.error != 0) raise_error(in_.error);
}

int32_t world_reader::read_world_record() {
  // The description ends where a record could begin; an end met inside the
  // record before this one stays an error.
  const bool ended_before = in_.end_reached;
  int32_t id = in_.read_integer();
  for (;;) {
    if (in_.end_reached) {
      if (!ended_before && in_.error == code_end_of_data) in_.error = 0;
      return 0;
    }
    // Ids of -1 are skipped until a real id or the end is met.
    if (id != -1) break;
    id = in_.read_integer();
  }
  int32_t code = in_.read_integer();
  model_object* object = nullptr;
  while (object == nullptr) {
    if (code == -1) return 1;
    if (code == 41) {
      settings_.read(in_);
      return 1;
    }
    object = guarded([&] { return new_engine_object(code); },
                     [&]() -> model_object* {
                       // Only an unknown-type failure is absorbed: it is cleared and gives null,
                       // so the loop skips that record's field; any other failure passes on.
                       if (raise_error(raise_query) != code_unknown_type) pass_on_failure();
                       raise_error(raise_clear);
                       return nullptr;
                     });
    if (object != nullptr) break;
    // An unknown record: skip its field and read on with the next code.
    in_.skip_field();
    code = in_.read_integer();
    if (in_.error != 0) return 0;
  }
  guarded_pass_on(
      [&] {
        object->id = id;
        object->read(in_);
        // A record whose object refuses in accept is released, yet the record still counts as
        // read.
        if (object->accept() == 0) {
          release_engine_object(object);
        } else {
          objects_.append(&object);
        }
      },
      [&] { release_engine_object(object); });
  return 1;
}

void read_world_text(const char* text, int32_t length, handle_list& objects, world_settings& settings) {
  token_reader in(text, length);
  objects.clear();
  world_reader reader(in, objects, settings);
  guarded_pass_on([&] { reader.read_world_header(); },
                  [&] {
                    for (int32_t i = 0; i < objects.count(); ++i) {
                      release_engine_object(objects.value<model_object*>(i));
                    }
                    objects.clear();
                  });
}

}  // namespace qleng
