// The bundled default skin with the toolkit's and the home screen's element
// kinds, a launcher document to hear the icons' events, and icons from the
// factory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "home/document.h"
#include "home/icons/home_kinds.h"
#include "home/icons/icon_factory.h"
#include "home/icons/icon_record_writer.h"
#include "home/icons/icon_samples.h"
#include "tests/testing/skin_fixture.h"

namespace testing_support {

class HomeKinds {
 public:
  HomeKinds() { lv::register_home_kinds(); }
  ~HomeKinds() { lv::unregister_home_kinds(); }
  HomeKinds(const HomeKinds&) = delete;
  HomeKinds& operator=(const HomeKinds&) = delete;
};

// Keeps every event the document broadcasts.
class EventLog : public lv::DocumentListener {
 public:
  void on_document_refresh(const lv::DocumentEvent& event) override { events.push_back(event); }
  std::vector<lv::DocumentEvent> events;
};

// Records as text, "page type param" per icon; fails from the nth write on.
class TextWriter : public lv::IconRecordWriter {
 public:
  explicit TextWriter(int fail_at = -1) : fail_at_(fail_at) {}
  bool write_int32(int32_t value) override { return put(std::to_string(value)); }
  bool write_string(std::u16string_view text) override { return put(std::string(text.begin(), text.end())); }
  std::vector<std::string> fields;

 private:
  bool put(std::string field) {
    if (fail_at_ >= 0 && static_cast<int>(fields.size()) >= fail_at_) return false;
    fields.push_back(std::move(field));
    return true;
  }
  int fail_at_;
};

class IconTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    document_.add_listener(&events_);
  }
  void TearDown() override { document_.remove_listener(&events_); }

  std::unique_ptr<lv::PageIcon> icon(std::u16string_view type) {
    return lv::create_icon(type, properties_, lv::sample_item(type));
  }

  HomeKinds home_kinds_;
  lv::Document document_;
  EventLog events_;
};

}  // namespace testing_support
