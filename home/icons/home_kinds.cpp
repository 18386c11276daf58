/*
 * Keeps one table of the two home element kinds, each paired with a factory that returns a new
 * default-constructed element, and hands that same table to the toolkit's register and unregister
 * calls.
 */
#include "home/icons/home_kinds.h"

#include <array>

#include "home/icons/icon_page.h"
#include "home/icons/system_icon.h"

namespace lv {
namespace {

template <class T>
ElementPtr make() {
  return std::make_unique<T>();
}

constexpr std::array<ElementKind, 2> kKinds = {{
    {u"icon_page", make<IconPage>},
    {u"icon", make<SystemIconElement>},
}};

}  // namespace

std::span<const ElementKind> home_kinds() {
  return kKinds;
}
void register_home_kinds() {
  register_kinds(kKinds);
}
void unregister_home_kinds() {
  unregister_kinds(kKinds);
}

}  // namespace lv
