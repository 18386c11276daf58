#include "screens/screen_set.h"

#include "base/log.h"
#include "home/document.h"
#include "screens/device_task_source.h"
#include "screens/form_first.h"
#include "screens/form_list.h"
#include "screens/form_task.h"

namespace lv {

ScreenSet::ScreenSet(Properties& properties, ElementFormStack& stack, std::function<void()> guide_done)
    : guide_(std::make_unique<FormFirst>(properties, stack, std::move(guide_done))),
      list_(std::make_unique<FormList>(properties, stack)),
      task_list_(std::make_unique<FormTask>(properties, stack, std::make_unique<DeviceTaskSource>(),
                                            std::make_unique<DeviceTaskIcons>())) {}

ScreenSet::~ScreenSet() = default;

SecondaryScreensFactory ScreenSet::factory() {
  return [](Properties& properties, ElementFormStack& stack, std::function<void()> guide_done) {
    return std::make_unique<ScreenSet>(properties, stack, std::move(guide_done));
  };
}

void ScreenSet::open_catalogue(CatalogueMode mode) {
  const std::u16string_view kind = mode == CatalogueMode::link ? u"link" : u"setting";
  Document* document = Document::instance();
  list_->open(document ? document->parts().catalogue(kind) : nullptr, kind);
}

void ScreenSet::open_task_list(Point at) {
  task_list_->open(at);
}
void ScreenSet::open_contacts_list() {
  log() << u"screen not available: contacts\n";
}
void ScreenSet::open_contact(int32_t, Point) {
  log() << u"screen not available: contact\n";
}
void ScreenSet::open_calendar(Point) {
  log() << u"screen not available: calendar\n";
}
void ScreenSet::open_finder() {
  log() << u"screen not available: finder\n";
}
void ScreenSet::open_favorites() {
  log() << u"screen not available: favorites\n";
}

void ScreenSet::show_guide(bool on) {
  guide_->show_guide(on);
}
bool ScreenSet::guide_showing() const {
  return guide_->showing();
}

}  // namespace lv
