/*
 * Builds one skin node as an element tree for preview and fills icon pages with sample icons.
 * build_root treats a node that belongs to an icon type as an icon from the icon factory, with the
 * requested delete badge and counter; any other node becomes the element kind its "type" property
 * names. prepare_icons runs after layout over every IconPage in the tree: it sets the grid, fills
 * pages when asked, turns to the asked page and ticks until the scroll settles.
 */
#include "tools/skinview_icons.h"

#include <string>

#include "home/icons/icon_factory.h"
#include "home/icons/icon_page.h"
#include "home/icons/icon_samples.h"
#include "skin/properties.h"

namespace skinview {
namespace {

std::u16string_view type_for_node(std::u16string_view node) {
  // A program the skin has a picture for shows more than a bare shortcut.
  if (node == u"LinkIcon") return u"camera";
  // The first type whose icon node is this node wins; none gives an empty type, and the node is
  // built as a plain element.
  for (std::u16string_view type : lv::icon_types())
    if (lv::icon_node_for(type) == node) return type;
  return {};
}

void decorate(lv::PageIcon& icon, const IconOptions& options) {
  if (options.edit) icon.show_delete_badge(true);
  // A count of 0 leaves the icon's counter as the factory made it.
  if (options.count != 0) icon.set_counter(options.count);
}

void pages_below(lv::Element& element, std::vector<lv::IconPage*>& out) {
  if (auto* page = dynamic_cast<lv::IconPage*>(&element)) out.push_back(page);
  for (const auto& child : element.children()) pages_below(*child, out);
}

}  // namespace

std::unique_ptr<lv::Element> build_root(lv::Properties& properties, std::u16string_view node,
                                        const IconOptions& options) {
  const std::u16string_view type = options.type.empty() ? type_for_node(node) : options.type;
  // A given type whose icon node is not this node falls through to the plain build instead of
  // making an icon.
  if (!type.empty() && lv::icon_node_for(type) == node) {
    auto icon = lv::create_icon(type, properties, lv::sample_item(type));
    if (icon) decorate(*icon, options);
    return icon;
  }
  const lv::NodeRecord record = properties.find_node(node);
  if (!record) return nullptr;
  static const std::u16string kNode = u"node";
  // A missing "type" reads as "node". That, and a kind not in the registry, both give a plain
  // Element.
  const std::u16string& kind = properties.get_string(record, u"type", kNode);
  std::unique_ptr<lv::Element> root = kind != kNode && lv::ElementRegistry::is_registered(kind)
                                          ? lv::ElementRegistry::create_kind(kind)
                                          : std::make_unique<lv::Element>();
  root->load_from_skin(properties, node);
  return root;
}

void prepare_icons(lv::Element& root, lv::Properties& properties, const IconOptions& options) {
  std::vector<lv::IconPage*> pages;
  pages_below(root, pages);
  for (lv::IconPage* pages_element : pages) {
    // The grid is set only when a capacity is given; otherwise the page keeps its own.
    if (options.capacity > 0) pages_element->set_grid(options.columns, options.rows, options.capacity);
    if (options.fill) {
      int page = 0;
      for (std::u16string_view type : lv::sample_types()) {
        auto icon = lv::create_icon(type, properties, lv::sample_item(type));
        if (!icon) continue;
        decorate(*icon, options);
        while (pages_element->icon_count(page) >= pages_element->capacity()) ++page;
        if (!pages_element->insert(page, pages_element->icon_count(page), std::move(icon))) break;
      }
    }
    pages_element->go_to_page(options.page);
    // Long enough for every offset and the scroll to arrive.
    pages_element->tick(60.0);
  }
}

}  // namespace skinview
