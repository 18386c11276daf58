#include "app/tree_request.h"

#include <string>

#include "app/application.h"
#include "app/game_base.h"
#include "platform/files.h"
#include "platform/window/window.h"
#include "ui/element_form_stack.h"
#include "ui/element_report.h"

namespace lv {

bool answer_tree_request(Application& application, const platform::CopyData& request) {
  if (!request.data || request.size < 2 * sizeof(char16_t) || request.size > 2048) return false;
  const std::u16string payload(static_cast<const char16_t*>(request.data), request.size / sizeof(char16_t));
  const char16_t format = payload.front();
  const std::u16string path = payload.substr(1);
  if ((format != u'j' && format != u't') || path.empty()) return false;
  std::string answer;
  // The console taps in screen coordinates: the tree gives the same, also
  // when the program runs in a window below the taskbar.
  const platform::Point at = platform::client_to_screen(application.game_base().main_window(), {0, 0});
  const Point origin{at.x, at.y};
  if (const auto* stack = dynamic_cast<const ElementFormStack*>(&application.form_stack()))
    answer = format == u'j' ? describe_forms_json(*stack, origin) : describe_forms_text(*stack, origin);
  else
    answer = format == u'j' ? "[]\n" : "";
  // Written beside and renamed: the reader never sees half an answer.
  const std::u16string beside = path + u".new";
  if (!platform::write_whole_file(beside, answer.data(), answer.size())) return false;
  return platform::replace_file(beside, path);
}

}  // namespace lv
