// The preview tool's home-screen part: icon class nodes built through the
// icon factory (children bound, badges as the program sets them) and pages
// of icons filled with one icon of every kind.
#pragma once

#include <memory>
#include <string_view>

#include "skin/element.h"

namespace lv {
class Properties;
}

namespace skinview {

struct IconOptions {
  bool fill = false;                        // fill every "icon_page" with icons of every kind
  int page = 0;                             // the page shown
  bool edit = false;                        // delete badges shown, as in editing mode
  int count = 0;                            // counter badges show this when not 0
  int columns = 0, rows = 0, capacity = 0;  // the pages' grid; 0: the pages' own
  std::u16string_view type;                 // the factory type for an icon class node; empty: a fitting one
};

// The node as the element kind its "type" names (an "icon_page" node is an
// IconPage), built through the icon factory when it is an icon class's node.
// Throws what loading throws.
std::unique_ptr<lv::Element> build_root(lv::Properties& properties, std::u16string_view node,
                                        const IconOptions& options);
// After layout: fills the pages, shows the page asked for and settles them.
void prepare_icons(lv::Element& root, lv::Properties& properties, const IconOptions& options);

}  // namespace skinview
