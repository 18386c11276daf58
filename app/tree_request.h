// Answers lumivale-ctl's element tree request (base/tree_request.h).
#pragma once

#include "platform/window/window.h"

namespace lv {

class Application;

// Writes the tree of the forms on screen to the file the request names;
// false when the request is malformed or the file cannot be written.
bool answer_tree_request(Application& application, const platform::CopyData& request);

}  // namespace lv
