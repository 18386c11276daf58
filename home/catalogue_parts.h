// The launcher document's catalogues: the programs of the Start menu and the
// settings applets of the Windows folder's libraries, which the chooser
// lists and the home screen turns into icons; which applet serves each
// status kind; the icon list with its file; the device report. The
// contacts and calendar come from PimDocumentParts below.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "home/applet_asker.h"
#include "home/applet_cache.h"
#include "home/device_report.h"
#include "home/icons/icon_list.h"
#include "home/pim_parts.h"

namespace lv {

class CatalogueParts : public PimDocumentParts {
 public:
  // The status kinds whose applets the product's registry key names.
  static constexpr std::u16string_view kStatusKindValues[] = {u"memory",  u"bluetooth", u"clock",
                                                              u"battery", u"operator",  u"wifi"};

  // `asker` asks the settings libraries; `icons` gives the pictures of
  // programs, `file_icons` those of the finder's files (an applet's picture
  // comes with its library's answer).
  CatalogueParts(platform::WindowHandle window, std::unique_ptr<AppletAsker> asker,
                 std::unique_ptr<IconSource> icons, std::unique_ptr<IconSource> file_icons);
  ~CatalogueParts() override;

  // ---- the document's construction and destruction ----------------------------
  void fill_name_lists(Document&) override;
  void open_device_report(Document&) override;
  void read_icon_list(Document&) override;
  void report_device_name(Document&) override;
  // Reads the six status-kind values and enters the built-in settings. No
  // library is asked at start: the catalogue is built when first needed,
  // and the status kinds are assigned then when none of the values existed.
  void build_settings_catalogue(Document&) override;
  void write_windowed_mode(Document&) override;
  void write_icon_list(Document&) override;
  void release(Document&) override;

  // ---- what the home screen and the chooser ask ---------------------------------
  void complete_applications(Document&) override { build_applications_catalogue(); }
  void prepare_settings(Document&) override { build_settings(); }
  std::vector<ItemRecord> default_program_items(Document&) override;
  std::optional<ItemRecord> catalogue_item(Document&, std::u16string_view kind,
                                           std::u16string_view key) override;
  const Catalogue* catalogue(std::u16string_view kind) override;
  std::u16string shortcut_target_of(Document&, std::u16string_view lnk) override;
  // Builds the settings catalogue first when the status kinds are still to
  // be assigned (the first start on a device).
  std::u16string applet_for_kind(std::u16string_view kind) override;
  IconList* icon_list() override { return &icons_; }
  IconList* file_icons() override { return &file_icons_; }

  // ---- the catalogues themselves ------------------------------------------------
  // Adds the Start menu's shortcuts not seen yet and the three built-in
  // entries; the device report gets the programs of the first build only.
  void build_applications_catalogue();
  // Once per run: the applets of every "*.cpl" in "%windows%", each
  // library asked only when it changed since it was last learned, within
  // the catalogue's time; then the status kinds when still to be assigned.
  void build_settings();
  // Gives each settings applet the status kind the device-model table
  // names, remembering each in the registry.
  void assign_status_kinds();

  const Catalogue& applications() const { return applications_; }
  const Catalogue& settings() const { return settings_; }
  const std::map<std::u16string, std::u16string, std::less<>>& kind_applets() const { return kind_applets_; }
  const std::u16string& device_model() const { return device_model_; }
  const std::vector<std::u16string_view>& program_aliases() const { return aliases_; }
  const std::vector<std::u16string_view>& status_kinds() const { return status_kinds_; }
  // Libraries learned this run (asked, or known from the cache).
  size_t library_count() const { return libraries_.size(); }
  // What is known of each library, by lower-case file name.
  const LearnedLibraries& learned_libraries() const { return learned_; }

 protected:
  // Whether the frame draws in a window; written as "WindowedMode" at the end.
  virtual bool windowed() const { return false; }

 private:
  using Deadline = std::chrono::steady_clock::time_point;
  // Enters the applets of one library, learned from the cache while its
  // file is unchanged, else asked (unless the deadline passed).
  void learn_library(const std::u16string& path, Deadline deadline);
  void enter_library(const std::u16string& path, const std::u16string& name,
                     const platform::LibraryAnswer& answer, bool remembered);
  // The library an applet reference names, when the catalogue is not built.
  void learn_library_of(std::u16string_view key);
  void read_learned();
  void write_learned();
  // Through the shortcut-target table: each shortcut file is read once per run.
  std::u16string target_of(std::u16string_view lnk);
  // The same for a shortcut the Start menu walk listed (its text kept between openings).
  std::u16string target_of(std::u16string_view lnk, const platform::FindData& found);
  void add_builtin_settings();
  void report(std::u16string_view text);

  std::unique_ptr<AppletAsker> asker_;
  platform::AppletQueryLimits limits_;
  IconList icons_;
  IconList file_icons_;
  DeviceReport report_;
  std::vector<std::u16string_view> aliases_;
  std::vector<std::u16string_view> status_kinds_;
  std::u16string device_model_;
  Catalogue applications_;
  Catalogue settings_;
  std::map<std::u16string, std::u16string, std::less<>> kind_applets_;  // status kind -> applet reference
  std::set<std::u16string, std::less<>> libraries_;  // lower-case file names entered this run
  LearnedLibraries learned_;
  bool learned_read_ = false;
  bool learned_changed_ = false;
  bool settings_reported_ = false;
  bool status_kinds_pending_ = false;
  std::map<std::u16string, std::u16string, std::less<>> shortcut_targets_;
  bool applications_report_pending_ = false;
  bool settings_built_ = false;
};

}  // namespace lv
