// The launcher document's catalogues: the programs of the Start menu and the
// settings applets of the Windows folder's libraries, which the chooser
// lists and the home screen turns into icons; which applet serves each
// status kind; the icon list with its file; the device report. The
// contacts and calendar come from PimDocumentParts below.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "home/applet_loader.h"
#include "home/device_report.h"
#include "home/icons/icon_list.h"
#include "home/pim_parts.h"

namespace lv {

class CatalogueParts : public PimDocumentParts {
 public:
  // The status kinds whose applets the product's registry key names.
  static constexpr std::u16string_view kStatusKindValues[] = {u"memory",  u"bluetooth", u"clock",
                                                              u"battery", u"operator",  u"wifi"};

  // `loader` opens the settings libraries; `icons` gives the pictures of
  // programs and applets, `file_icons` those of the finder's files.
  CatalogueParts(platform::WindowHandle window, std::unique_ptr<AppletLoader> loader,
                 std::unique_ptr<IconSource> icons, std::unique_ptr<IconSource> file_icons);
  ~CatalogueParts() override;

  // ---- the document's construction and destruction ----------------------------
  void fill_name_lists(Document&) override;
  void open_device_report(Document&) override;
  void read_icon_list(Document&) override;
  void report_device_name(Document&) override;
  // Reads the six status-kind values, builds the settings catalogue, and
  // assigns the status kinds when none of the values existed.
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
  std::u16string applet_for_kind(std::u16string_view kind) const override;
  IconList* icon_list() override { return &icons_; }
  IconList* file_icons() override { return &file_icons_; }

  // ---- the catalogues themselves ------------------------------------------------
  // Adds the Start menu's shortcuts not seen yet and the three built-in
  // entries; the device report gets the programs of the first build only.
  void build_applications_catalogue();
  // Once per run: the applets of every "*.cpl" in "%windows%" and the four
  // built-in entries.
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
  // Libraries tried this run (loaded or not).
  size_t library_count() const { return libraries_.size(); }

 protected:
  // Whether the frame draws in a window; written as "WindowedMode" at the end.
  virtual bool windowed() const { return false; }

 private:
  struct LoadedLibrary {
    std::unique_ptr<AppletLibrary> library;  // null: it could not be loaded
    bool usable = true;                      // false once its initialisation failed
  };
  void enumerate_library(const std::u16string& path);
  // Through the shortcut-target table: each shortcut file is read once per run.
  std::u16string target_of(std::u16string_view lnk);
  void add_builtin_settings();
  void report(std::u16string_view text);

  std::unique_ptr<AppletLoader> loader_;
  IconList icons_;
  IconList file_icons_;
  DeviceReport report_;
  std::vector<std::u16string_view> aliases_;
  std::vector<std::u16string_view> status_kinds_;
  std::u16string device_model_;
  Catalogue applications_;
  Catalogue settings_;
  std::map<std::u16string, std::u16string, std::less<>> kind_applets_;  // status kind -> applet reference
  std::map<std::u16string, LoadedLibrary, std::less<>> libraries_;      // by library path
  std::map<std::u16string, std::u16string, std::less<>> shortcut_targets_;
  bool applications_report_pending_ = false;
  bool settings_built_ = false;
};

}  // namespace lv
