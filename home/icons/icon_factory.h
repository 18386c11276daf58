// Turns an icon type into an icon built from the skin. Types are compared
// exactly, letter case included.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "home/icons/item_record.h"
#include "home/icons/page_icon.h"

namespace lv {

class Properties;

// Null for an unknown type or when memory runs out. A missing skin node or
// child is a node-not-found error.
std::unique_ptr<PageIcon> create_icon(std::u16string_view type, Properties& properties,
                                      const ItemRecord& item);

// The skin node the type's icon is built from; empty for an unknown type.
std::u16string_view icon_node_for(std::u16string_view type);

// Every type the factory knows, in table order (tools and tests walk it).
std::span<const std::u16string_view> icon_types();

}  // namespace lv
