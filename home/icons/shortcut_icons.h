// The icons that stand for something outside the launcher: a program
// shortcut, a settings applet, a file and a web address. Programs and applets
// the skin knows by name show the skin's picture for them; the others show
// the system icon in "iconnode", looked up in the document's icon list the
// first time the icon is painted. A shortcut that cannot be started, or
// whose picture cannot be found, shows "bad_image" and stays tappable.
#pragma once

#include "home/icons/kind_icon.h"

namespace lv {

class SystemIconElement;

// The name of the maker's chat program: its shortcut counts unread SMS.
inline constexpr std::u16string_view kChatterlyName = u"Chatterly";

// What a tap on a program, file or applet icon starts (the kinds table's
// taps). False: the start failed.
namespace icon_taps {
bool start_shortcut(KindIcon& icon);
bool start_applet(KindIcon& icon);
}  // namespace icon_taps

// The kinds whose picture may be the shell's (a program's, an applet's or a
// file's icon in "iconnode"), looked up at the first paint that shows the
// node without one. A tap starts what the row's tap says; a failed start or
// lookup shows neither picture but "bad_image".
class ShellPictureIcon : public KindIcon {
 public:
  ShellPictureIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  SystemIconElement& icon_node() const { return *icon_node_; }

  void draw(RenderSurface& surface, Point origin) final;

 protected:
  // Finds the picture; called once.
  virtual void complete_picture() = 0;
  void show_failed() final;
  // The skin's "image_" pictures are a store, never drawn themselves.
  void hide_picture_store();
  // Gives "image" the skin's picture "image_" + name.
  void show_skin_picture(std::u16string_view name);

 private:
  SystemIconElement* icon_node_ = nullptr;
  bool looked_up_ = false;
};

class LinkIcon final : public ShellPictureIcon {
 public:
  LinkIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  bool counts_sms() const { return counts_sms_; }

  void on_icon_event(const DocumentEvent& event) override;

 private:
  void complete_picture() override;
  bool counts_sms_ = false;
};

// Built on the skin node "LinkIcon"; saves its applet reference. An icon
// whose type is an older layout's applet reference takes the catalogue's
// kind when it is first painted, and is saved with it from then on.
class SettingIcon final : public ShellPictureIcon {
 public:
  SettingIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);

 private:
  void complete_picture() override;
};

class FileIcon final : public ShellPictureIcon {
 public:
  FileIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);

 private:
  void complete_picture() override;
};

// Its parameter is "title|||||address".
class UrlIcon final : public KindIcon {
 public:
  UrlIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  const std::u16string& title() const { return title_; }
  const std::u16string& address() const { return address_; }

 protected:
  bool clicked() override;

 private:
  std::u16string title_;
  std::u16string address_;
};

}  // namespace lv
