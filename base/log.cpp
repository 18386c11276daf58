#include "base/log.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "base/file.h"
#include "base/paths.h"
#include "base/registry.h"
#include "platform/device.h"
#include "platform/mutex.h"
#include "platform/registry.h"

namespace lv {
namespace {

class NullSink final : public LogSink {
 public:
  void write(std::u16string_view) override {}
  void flush() override {}
};

class FileSink final : public LogSink {
 public:
  FileSink() {
    // Every start of the program logs to the same file. A start while
    // another process of the device has it open (the running instance a
    // second start hands over to) joins it instead of wiping it.
    const std::u16string path = log_file_path();
    bool shared = false;
    users_ = platform::NamedMutex::open(u"log " + path, &shared);
    file_.open(path, shared ? FileMode::append : FileMode::write);
    if (file_.is_open() && file_.size() == 0) file_.write("\xFF\xFE", 2);  // UTF-16LE mark
  }
  void write(std::u16string_view text) override {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    const std::lock_guard guard(lock_);
    // At the end each time, so that the lines of several processes follow
    // one another instead of overwriting each other.
    file_.seek(0, platform::SeekOrigin::end);
    file_.write(bytes.data(), bytes.size());  // a sink that cannot write stays silent
  }
  void flush() override {
    const std::lock_guard guard(lock_);
    file_.flush();
  }
  // Closes the file; later lines through this sink are dropped.
  void close() {
    const std::lock_guard guard(lock_);
    file_.close();
    users_.reset();
  }

 private:
  std::unique_ptr<platform::NamedMutex> users_;  // marks the file as in use on the device
  File file_;
  std::mutex lock_;
};

// The sink of a log that is off, never destroyed (lines may come late in the
// process's end); the operators below do not even format values for it.
LogSink& null_sink() {
  static LogSink* const sink = new NullSink;
  return *sink;
}
bool is_off(const LogSink& sink) {
  return &sink == &null_sink();
}

std::unique_ptr<FileSink> current_sink;  // the file's while the log is on
// Sinks of files switched off, closed but kept: a caller may still hold one
// (a line being written on another thread, a loop that asked once).
std::vector<std::unique_ptr<FileSink>> retired_sinks;

void retire_current_sink() {
  if (!current_sink) return;
  current_sink->close();  // before a new sink truncates the file
  retired_sinks.push_back(std::move(current_sink));
}
bool current_is_file = false;
uint64_t current_device_serial = 0;  // the device whose Temp folder holds the file

}  // namespace

std::u16string log_file_path() {
  return u"/Temp/" + expand_path(u"%app_name%.txt");
}

LogSink& log() {
  // The switch is a registry query, which would cost more than most lines.
  // It is asked again only when the store may have changed since: the
  // registry's change mark moves with every commit of another connection
  // (the console's too) and every write of the program's own.
  static bool on = false;
  static bool asked = false;
  static uint64_t asked_serial = 0;
  static platform::Registry::ChangeMark asked_mark;
  static std::mutex guard;  // lines come from more than one thread
  const std::lock_guard hold(guard);
  platform::Device* device = platform::Device::current();
  const uint64_t serial = device ? device->serial() : 0;
  const auto mark = device ? device->registry().change_mark() : std::nullopt;
  if (!asked || serial != asked_serial || !mark || *mark != asked_mark) {
    on = false;
    reg_read_bool(kFrameKey, u"Log", on);
    asked = mark.has_value();
    asked_serial = serial;
    if (mark) asked_mark = *mark;
  }
  if (!on) {
    retire_current_sink();
    current_is_file = false;
    return null_sink();
  }
  if (!current_sink || serial != current_device_serial) {
    retire_current_sink();
    current_sink = std::make_unique<FileSink>();
    current_is_file = true;
    current_device_serial = serial;
  }
  return *current_sink;
}

bool logging_on() {
  log();
  return current_is_file;
}

LogSink& operator<<(LogSink& sink, std::u16string_view text) {
  sink.write(text);
  return sink;
}
LogSink& operator<<(LogSink& sink, const char16_t* text) {
  return sink << std::u16string_view(text ? text : u"");
}
LogSink& operator<<(LogSink& sink, const std::u16string& text) {
  return sink << std::u16string_view(text);
}

LogSink& operator<<(LogSink& sink, std::string_view text) {
  if (is_off(sink)) return sink;
  std::u16string wide;
  wide.reserve(text.size());
  for (char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  return sink << std::u16string_view(wide);
}
LogSink& operator<<(LogSink& sink, const char* text) {
  return sink << std::string_view(text ? text : "");
}

LogSink& operator<<(LogSink& sink, char16_t c) {
  return sink << std::u16string_view(&c, 1);
}
LogSink& operator<<(LogSink& sink, char c) {
  return sink << std::string_view(&c, 1);
}

LogSink& operator<<(LogSink& sink, bool value) {
  return sink << (value ? u"true" : u"false");
}

LogSink& operator<<(LogSink& sink, double value) {
  if (is_off(sink)) return sink;
  char buf[400];  // "%f" of the largest double needs 317
  std::snprintf(buf, sizeof buf, "%f", value);
  return sink << std::string_view(buf);
}

LogSink& operator<<(LogSink& sink, long long value) {
  if (is_off(sink)) return sink;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", value);
  return sink << std::string_view(buf);
}

LogSink& operator<<(LogSink& sink, unsigned long long value) {
  if (is_off(sink)) return sink;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llu", value);
  return sink << std::string_view(buf);
}

}  // namespace lv
