// The secondary screens over the phone: the contacts and calendar store the
// test fills (as the home screen's icon tests do), the default skin in
// English, a form stack of 240x320, and every event the document
// broadcasts kept for the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/render_surface.h"
#include "tests/home/icons/pim_fixture.h"
#include "ui/element_form_stack.h"
#include "ui/text_element.h"

namespace testing_support {

class ScreensTest : public PimIconTest {
 protected:
  ScreensTest() { stack_.set_screen_size({240, 320}); }

  // A contact with fields: pairs of a property id and its text.
  uint32_t add_contact_with(const std::u16string& first, const std::u16string& last,
                            std::vector<std::pair<uint32_t, std::u16string>> fields) {
    pim::PropList props;
    if (!first.empty()) props.push_back(pim::PropValue::text_value(pim::prop::first_name, first));
    if (!last.empty()) props.push_back(pim::PropValue::text_value(pim::prop::last_name, last));
    for (auto& [id, value] : fields) props.push_back(pim::PropValue::text_value(id, value));
    const auto oid = store_->create(pim::kFolderContacts, props);
    EXPECT_TRUE(oid.has_value());
    return oid.value_or(0);
  }

  // One frame of the program: time, then drawing (which makes the rows).
  void frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      stack_.tick(0.02);
      stack_.render(screen_);
    }
  }
  // The events of a kind broadcast so far.
  std::vector<DocumentEvent> events_with(DocumentEvent::Flag flag) const {
    std::vector<DocumentEvent> out;
    for (const auto& event : events_.events)
      if (event.has(flag)) out.push_back(event);
    return out;
  }
  static std::u16string text_of(const lv::Element& parent, std::u16string_view id) {
    return dynamic_cast<const lv::TextElement&>(parent.require_child(id)).text();
  }
  // The shell's starts as "FILE PARAMETERS", oldest first.
  std::vector<std::u16string> starts() {
    std::vector<std::u16string> out;
    for (const auto& start : device_.device().shell().starts())
      out.push_back(start.file + (start.parameters.empty() ? u"" : u" " + start.parameters));
    return out;
  }

  lv::ElementFormStack stack_;
  lv::RenderSurface screen_{lv::Size{240, 320}};
};

}  // namespace testing_support
