// The launcher document: one per process, its listeners and its broadcast,
// and the order of the steps of its life.
#include "home/document.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using lv::Document;
using lv::DocumentEvent;
using lv::DocumentListener;

// Records each call with the flags it saw.
class Recorder : public DocumentListener {
 public:
  // Keeps a reference to the shared call log, so the log must outlive the recorder; every recorder
  // in a test writes to the same vector, which is how the tests see the order of calls across
  // listeners.
  Recorder(std::string name, std::vector<std::string>& calls) : name_(std::move(name)), calls_(calls) {}
  // Builds one entry per call: the name, then the index of each set flag, so an event with flags 4
  // and 5 set is logged as "a 4 5" and an empty event as plain "a". The hook runs only after
  // logging, so it sees its own call already recorded.
  void on_document_refresh(const DocumentEvent& event) override {
    std::string flags;
    for (int i = 0; i < DocumentEvent::kFlagCount; ++i)
      if (event.flags[i]) flags += " " + std::to_string(i);
    calls_.push_back(name_ + flags);
    if (action) action();
  }
  // Optional hook run inside the broadcast, which lets a test add or remove listeners while the
  // document is walking its list.
  std::function<void()> action;

 private:
  std::string name_;
  std::vector<std::string>& calls_;
};

// The document is reachable through instance() only while it lives: null before construction and
// null again once the scope ends.
TEST(Document, IsReachableWhileItExists) {
  EXPECT_EQ(Document::instance(), nullptr);
  {
    Document document;
    EXPECT_EQ(Document::instance(), &document);
  }
  EXPECT_EQ(Document::instance(), nullptr);
}

TEST(Document, AnEventWithSeveralFlagsReachesEachListenerOnceInOrder) {
  Document document;
  std::vector<std::string> calls;
  Recorder a("a", calls), b("b", calls);
  document.add_listener(&a);
  document.add_listener(&b);
  DocumentEvent activation;  // what activation raises
  for (auto flag : {DocumentEvent::refresh_list, DocumentEvent::tick, DocumentEvent::refresh_tasks,
                    DocumentEvent::refresh_contacts, DocumentEvent::refresh_files})
    activation.set(flag);
  document.broadcast(activation);
  // One call per listener however many flags are set, in registration order: a before b.
  EXPECT_EQ(calls, (std::vector<std::string>{"a 4 5 7 8 9", "b 4 5 7 8 9"}));

  DocumentEvent empty;
  // A default event has all 20 flags clear, no position and no identifiers.
  EXPECT_EQ(empty.flags, (std::array<uint8_t, 20>{}));
  EXPECT_EQ(empty.x, 0);
  EXPECT_TRUE(empty.identifiers.empty());
  document.remove_listener(&a);
  document.remove_listener(&a);  // no longer registered: nothing happens
  calls.clear();
  document.broadcast(empty);
  // Only b is left, and the empty event adds no flag numbers to its name.
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

TEST(Document, ListenersMayRegisterAndUnregisterDuringABroadcast) {
  Document document;
  std::vector<std::string> calls;
  Recorder first("first", calls), second("second", calls), third("third", calls), late("late", calls);
  // Held on the heap so that it can really be destroyed in the middle of the walk; the walk must
  // not touch it afterwards.
  auto doomed = std::make_unique<Recorder>("doomed", calls);
  document.add_listener(&first);
  document.add_listener(&second);
  document.add_listener(doomed.get());
  document.add_listener(&third);
  // The second listener removes and destroys a later one, adds a new one and
  // removes itself; the walk goes on without them.
  second.action = [&] {
    document.remove_listener(doomed.get());
    doomed.reset();
    document.add_listener(&late);
    document.remove_listener(&second);
  };
  DocumentEvent tick;
  tick.set(DocumentEvent::tick);
  document.broadcast(tick);
  // The destroyed listener is skipped and the newly added one is not reached in the walk that was
  // running when it was added.
  EXPECT_EQ(calls, (std::vector<std::string>{"first 5", "second 5", "third 5"}));
  calls.clear();
  document.broadcast(tick);  // the new listener hears the next event
  EXPECT_EQ(calls, (std::vector<std::string>{"first 5", "third 5", "late 5"}));
  // first, third and late remain registered.
  EXPECT_EQ(document.listener_count(), 3u);
}

TEST(Document, ARemovedListenerReaddedDuringTheWalkWaitsForTheNextEvent) {
  Document document;
  std::vector<std::string> calls;
  Recorder a("a", calls), b("b", calls);
  document.add_listener(&a);
  document.add_listener(&b);
  bool once = true;
  a.action = [&] {
    // std::exchange returns true only on the first call, so b is re-registered once; on the second
    // broadcast the hook does nothing.
    if (!std::exchange(once, false)) return;
    document.remove_listener(&b);
    document.add_listener(&b);  // the same address, registered anew
  };
  document.broadcast(DocumentEvent{});
  // b was removed and added again mid-walk, so this walk does not reach it even though its address
  // is the same.
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  document.broadcast(DocumentEvent{});
  // On the next event b is heard, now after a.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b"}));
}

// The steps of construction and destruction that other parts fill in, in order.
class StepRecorder : public lv::DocumentParts {
 public:
  explicit StepRecorder(std::vector<std::string>& steps) : steps_(steps) {}
  void fill_name_lists(Document&) override { steps_.push_back("names"); }
  void open_device_report(Document&) override { steps_.push_back("report"); }
  void read_icon_list(Document&) override { steps_.push_back("read icons"); }
  void report_device_name(Document&) override { steps_.push_back("device name"); }
  void build_settings_catalogue(Document&) override { steps_.push_back("settings"); }
  void load_contacts(Document&) override { steps_.push_back("contacts"); }
  void load_calendar(Document&) override { steps_.push_back("calendar"); }
  void write_windowed_mode(Document&) override { steps_.push_back("windowed mode"); }
  void write_icon_list(Document&) override { steps_.push_back("write icons"); }
  // Logs how many listeners are still registered when release runs.
  void release(Document& document) override {
    steps_.push_back("release " + std::to_string(document.listener_count()));
  }

 private:
  std::vector<std::string>& steps_;
};

TEST(Document, ItsLifeRunsTheStepsInOrder) {
  std::vector<std::string> steps;
  {
    // Construction with parts runs the seven loading steps inside the constructor, in this order.
    Document document(std::make_unique<StepRecorder>(steps));
    EXPECT_EQ(steps, (std::vector<std::string>{"names", "report", "read icons", "device name", "settings",
                                               "contacts", "calendar"}));
    steps.clear();
  }
  // Destruction writes the windowed mode and the icon list, then releases, with no listeners left
  // at that point.
  EXPECT_EQ(steps, (std::vector<std::string>{"windowed mode", "write icons", "release 0"}));
}

}  // namespace
