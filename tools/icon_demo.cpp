/*
 * Builds the toolkit demo's home screen. The constructor registers the home element kinds unless
 * `icon_page` is already registered, and the destructor unregisters them only in that case.
 * `bind_parts` fills the "pages" element with sample icons. `on_key` turns pages on arrow
 * releases, ends drag mode on any other press, and closes on Backspace.
 */
#include "tools/icon_demo.h"

#include "base/keys.h"
#include "home/icons/home_kinds.h"
#include "home/icons/icon_factory.h"
#include "home/icons/icon_page.h"
#include "home/icons/icon_samples.h"
#include "ui/text_element.h"

namespace lv {
namespace {

constexpr int kDemoIcons = 46;  // three pages of 18

// The home kinds, unless the program has registered them already.
bool register_if_needed() {
  // One kind stands for all of them: when `icon_page` exists, this form neither registers the
  // kinds nor unregisters them later.
  if (ElementRegistry::is_registered(u"icon_page")) return false;
  register_home_kinds();
  return true;
}

}  // namespace

IconDemoForm::IconDemoForm(Properties& properties, ElementFormStack& stack)
    : Form(properties, stack, u"IconDemo"), registered_kinds_(register_if_needed()) {
  build();
}

IconDemoForm::~IconDemoForm() {
  if (registered_kinds_) unregister_home_kinds();
}

void IconDemoForm::bind_parts() {
  // When the child is not an IconPage the cast gives null; the form then shows no icons and
  // `on_key` passes every key on.
  pages_ = dynamic_cast<IconPage*>(&root().require_child(u"pages"));
  if (!pages_) return;
  pages_->set_grid(4, 5, 18);
  const auto types = sample_types();
  // `page` only moves forward, so once a page is full it is never filled again.
  for (int i = 0, page = 0; i < kDemoIcons; ++i) {
    const std::u16string_view type = types[static_cast<size_t>(i) % types.size()];
    auto icon = create_icon(type, properties(), sample_item(type));
    // A type the factory cannot build is skipped, so fewer than 46 icons may be placed.
    if (!icon) continue;
    if (type == u"sms" || type == u"email") icon->set_counter(type == u"sms" ? 3 : 12);
    while (pages_->icon_count(page) >= pages_->capacity()) ++page;
    pages_->insert(page, pages_->icon_count(page), icon);
  }
}

bool IconDemoForm::on_key(const KeyEvent& event) {
  if (!pages_) return false;
  if (event.code == key_left || event.code == key_right) {
    // Pages turn on the release, as the home screen does.
    if (!event.down) pages_->go_to_page(pages_->target_page() + (event.code == key_right ? 1 : -1));
    return true;
  }
  // Releases of other keys are swallowed, so only presses act below.
  if (!event.down) return true;
  // During a drag, any pressed key, Backspace included, only ends the drag.
  if (pages_->drag_mode()) {
    pages_->stop_drag_mode();
    return true;
  }
  if (event.code == key_backspace) {
    close(true);
    return true;
  }
  return false;
}

}  // namespace lv
