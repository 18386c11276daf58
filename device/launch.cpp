/*
 * Starts files through execute_file and opens the chat program or the message composer for a
 * contact. A shortcut path that no longer exists is searched again by its file name in two
 * folders. Before start_program, the SMS composer and the mail composer start anything, the main
 * loop is blocked.
 */
#include "device/launch.h"

#include "base/file.h"
#include "base/loop_block.h"
#include "base/paths.h"
#include "device/messaging.h"
#include "platform/unicode.h"

namespace lv {
namespace {

void block_application_loop() {
  block_main_loop();
}

std::u16string join(std::u16string_view folder_macro, std::u16string_view name) {
  return expand_path(std::u16string(folder_macro) + u"/" + std::u16string(name));
}

}  // namespace

bool start_program(std::u16string_view path, std::u16string_view args) {
  std::u16string file = expand_path(path);
  if (!file_info(file).exists) {
    // Only a missing path whose extension is lnk (any case) is looked for elsewhere; any other
    // missing file fails at once. For example, a path ending in "Old/x.LNK" is retried as
    // "%programs%/x.LNK", then "%start_menu%/x.LNK".
    const auto dot = path_extension_pos(file);
    if (!dot || platform::to_lower(std::u16string_view(file).substr(*dot + 1)) != u"lnk") return false;
    const std::u16string name = path_file_name(path_to_forward_slashes(file));
    file.clear();
    for (const std::u16string_view folder : {u"%programs%", u"%start_menu%"}) {
      const std::u16string candidate = join(folder, name);
      if (file_info(candidate).exists) {
        file = candidate;
        break;
      }
    }
    if (file.empty()) return false;
  }
  block_application_loop();
  return execute_file(file, args);
}

void open_chat(std::u16string_view number) {
  std::u16string chat;
  // When the chat program is found, it is started without blocking the loop.
  if (find_installed_file(u"NELM Chatterly", u"Chatterly.exe", chat)) {
    execute_file(chat, u"open:" + std::u16string(number));
    return;
  }
  block_application_loop();
  compose_sms(number, u"");
}

void open_mail(std::u16string_view address) {
  block_application_loop();
  compose_email(u"mailto:" + std::u16string(address));
}

}  // namespace lv
