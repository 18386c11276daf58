// The icon list's pictures from the device: the shell's icon of a file and
// the icon resources of modules.
#include "home/icons/icon_list.h"

namespace lv {
namespace {

class ShellSource final : public IconSource {
 public:
  std::optional<platform::IconPicture> file_icon(std::u16string_view path) override {
    return platform::shell_file_icon(path);
  }
  std::optional<platform::IconPicture> module_icon(std::u16string_view module_path,
                                                   uint32_t resource_id) override {
    return platform::module_icon(module_path, resource_id);
  }
  std::optional<int> file_icon_index(std::u16string_view path) override {
    return platform::shell_icon_index(path);
  }
  std::optional<platform::IconPicture> icon_at(int index) override { return platform::shell_icon_at(index); }
};

}  // namespace

std::unique_ptr<IconSource> shell_icon_source() {
  return std::make_unique<ShellSource>();
}

}  // namespace lv
