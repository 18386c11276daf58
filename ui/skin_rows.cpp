/*
 * Builds each list row afresh from the skin node node_name_ and puts into it the text that
 * text_of_ gives for its index. A missing callback or a nullopt text yields no row, and activation
 * forwards the index to activated_ only when one was given.
 */
#include "ui/skin_rows.h"

#include "skin/node_errors.h"
#include "skin/properties.h"

namespace lv {

SkinRowProvider::SkinRowProvider(Properties& properties, std::u16string node_name, TextOf text_of,
                                 Activated activated)
    : properties_(properties),
      node_name_(std::move(node_name)),
      text_of_(std::move(text_of)),
      activated_(std::move(activated)) {}

void SkinRowProvider::item_activated(ListElement&, int index) {
  if (activated_) activated_(index);
}

std::unique_ptr<ListItem> SkinRowProvider::create_item(ListElement&, int index) {
  const std::optional<std::u16string> text = text_of_ ? text_of_(index) : std::nullopt;
  if (!text) return nullptr;
  auto row = std::make_unique<ListItem>();
  if (!row->load_from_skin(properties_, node_name_)) throw quarde::NodeNotFoundInSkin(node_name_);
  row->set_text(u"#text", *text);
  return row;
}

}  // namespace lv
