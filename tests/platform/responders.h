// Installs one of the layer's dialog responders for a test's scope and removes
// it again, so a test answers the dialogs it opens and no other test sees them.
#pragma once

#include <functional>
#include <utility>

#include "platform/color_dialog.h"
#include "platform/file_dialog.h"

template <class Request, class Answer, void (*Install)(std::function<Answer(const Request&)>)>
class ScopedResponder {
public:
  explicit ScopedResponder(std::function<Answer(const Request&)> responder) { Install(std::move(responder)); }
  ~ScopedResponder() { Install({}); }
  ScopedResponder(const ScopedResponder&) = delete;
  ScopedResponder& operator=(const ScopedResponder&) = delete;
};

using ColorDialogResponding =
    ScopedResponder<platform::ColorDialogRequest, platform::ColorDialogAnswer, &platform::SetColorDialogResponder>;
using FileDialogResponding =
    ScopedResponder<platform::FileDialogRequest, platform::FileDialogAnswer, &platform::SetFileDialogResponder>;
