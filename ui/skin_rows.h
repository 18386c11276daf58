// The simplest list provider: every row is built from one skin node and shows
// a text in its "#text" descendants. Screens with plain lists of texts, the
// skin viewer and the benchmarks use it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/list_element.h"

namespace lv {

class Properties;

class SkinRowProvider final : public ListProvider {
 public:
  // The text of a row; nullopt when the row no longer exists.
  using TextOf = std::function<std::optional<std::u16string>(int index)>;
  using Activated = std::function<void(int index)>;

  SkinRowProvider(Properties& properties, std::u16string node_name, TextOf text_of, Activated activated = {});

  void item_activated(ListElement& list, int index) override;
  // Throws quarde::NodeNotFoundInSkin when the skin has no such node.
  std::unique_ptr<ListItem> create_item(ListElement& list, int index) override;

 private:
  Properties& properties_;
  std::u16string node_name_;
  TextOf text_of_;
  Activated activated_;
};

}  // namespace lv
