/*
 * Parses an applet reference and drives one control-panel applet through its library's CPlApplet
 * entry. open loads the library, sends CPL_INIT, checks the index against CPL_GETCOUNT, reads the
 * applet's texts and icon with CPL_NEWINQUIRE, sends CPL_DBLCLK and keeps the library and entry
 * point for the destructor. Once CPL_INIT has succeeded, each failing path sends CPL_EXIT before
 * returning null.
 */
#include "platform/programs/control_panel_applet.h"

#include "platform/control_panel.h"
#include "platform/unicode.h"

namespace platform {
namespace {

constexpr uint32_t kCplStop = 6;
constexpr uint32_t kCplExit = 7;
constexpr int kMaxIndex = 9999;

std::u16string_view trim(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r' || text.back() == u'\n'))
    text.remove_suffix(1);
  return text;
}

// A fixed text field of the inquiry record, up to its terminator.
template <size_t N>
std::u16string field_text(const char16_t (&field)[N]) {
  // Stops at the first zero, or after N characters when the field has none.
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::u16string(field, n);
}

}  // namespace

std::optional<AppletReference> parse_applet_reference(std::u16string_view text) {
  // The last comma splits the text, so a library path holding commas still parses: "a,b.cpl, 3"
  // gives library "a,b.cpl" and index 3.
  const size_t comma = text.rfind(u',');
  if (comma == std::u16string_view::npos) return std::nullopt;
  std::u16string_view library = trim(text.substr(0, comma));
  if (library.size() >= 2 && library.front() == u'"' && library.back() == u'"')
    library = trim(library.substr(1, library.size() - 2));
  const std::u16string_view digits = trim(text.substr(comma + 1));
  // At most four digits, so the value cannot overflow; a sign is refused as a non-digit.
  if (library.empty() || digits.empty() || digits.size() > 4) return std::nullopt;
  int index = 0;
  for (const char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    index = index * 10 + (c - u'0');
  }
  if (index > kMaxIndex) return std::nullopt;
  return AppletReference{std::u16string(library), index};
}

std::unique_ptr<OpenedApplet> OpenedApplet::open(const AppletReference& reference, std::string* why) {
  auto fail = [&](std::string text) -> std::unique_ptr<OpenedApplet> {
    if (why) *why = std::move(text);
    return nullptr;
  };
  const std::string name = to_utf8(reference.library);
  std::string error;
  std::unique_ptr<Library> library = Library::load(reference.library, &error);
  if (!library) return fail(name + " cannot be loaded: " + error);
  const auto proc = reinterpret_cast<CplAppletProc>(library->find("CPlApplet"));
  if (!proc) return fail(name + " has no CPlApplet");
  if (proc(0, kCplInit, 0, 0) == 0) return fail(name + " failed to initialise");
  const int32_t count = proc(0, kCplGetCount, 0, 0);
  // The index is never negative, so a library reporting zero or fewer applets fails here for every
  // index.
  if (reference.index >= count) {
    proc(0, kCplExit, 0, 0);
    return fail(name + " has no applet " + std::to_string(reference.index) + " (it has " +
                std::to_string(count) + ")");
  }
  NewCplInfo info;
  info.size = kNewCplInfoSize;
  if (proc(0, kCplNewInquire, reference.index, reinterpret_cast<intptr_t>(&info)) != 0) {
    proc(0, kCplExit, 0, 0);
    return fail(name + " does not describe applet " + std::to_string(reference.index));
  }
  std::unique_ptr<OpenedApplet> applet(new OpenedApplet);
  applet->library_ = std::move(library);
  applet->proc_ = reinterpret_cast<uintptr_t>(proc);
  applet->index_ = reference.index;
  applet->name_ = field_text(info.name);
  applet->info_ = field_text(info.info);
  applet->icon_id_ = info.icon;
  if (info.icon != 0) {
    // A bare name is found in \Windows, as the loader found it.
    applet->icon_ = module_icon(reference.library, info.icon);
  }
  // A nonzero answer does not fail the open: the applet is still returned, and its destructor
  // sends CPL_STOP and CPL_EXIT.
  applet->open_result_ = proc(0, kCplDblClk, reference.index, 0);
  return applet;
}

// Members, the library among them, are destroyed only after this body, so the entry point is still
// loaded while CPL_STOP and then CPL_EXIT are sent.
OpenedApplet::~OpenedApplet() {
  const auto proc = reinterpret_cast<CplAppletProc>(proc_);
  proc(0, kCplStop, index_, 0);
  proc(0, kCplExit, 0, 0);
}

}  // namespace platform
