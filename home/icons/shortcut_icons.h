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

class LinkIcon final : public KindIcon {
 public:
  LinkIcon(Properties& properties, const ItemRecord& item);
  SystemIconElement& icon_node() const { return *icon_node_; }
  bool counts_sms() const { return counts_sms_; }

  void draw(RenderSurface& surface, Point origin) override;
  void on_icon_event(const DocumentEvent& event) override;

 protected:
  bool clicked() override;

 private:
  void complete_picture();
  SystemIconElement* icon_node_ = nullptr;
  bool counts_sms_ = false;
  bool looked_up_ = false;
};

// Built on the skin node "LinkIcon"; saves its applet reference. An icon
// whose type is an older layout's applet reference takes the catalogue's
// kind when it is first painted, and is saved with it from then on.
class SettingIcon final : public KindIcon {
 public:
  SettingIcon(Properties& properties, const ItemRecord& item);
  SystemIconElement& icon_node() const { return *icon_node_; }

  void draw(RenderSurface& surface, Point origin) override;

 protected:
  bool clicked() override;

 private:
  void complete_picture();
  SystemIconElement* icon_node_ = nullptr;
  bool looked_up_ = false;
};

class FileIcon final : public KindIcon {
 public:
  FileIcon(Properties& properties, const ItemRecord& item);
  SystemIconElement& icon_node() const { return *icon_node_; }

  void draw(RenderSurface& surface, Point origin) override;

 protected:
  bool clicked() override;

 private:
  void complete_picture();
  SystemIconElement* icon_node_ = nullptr;
  bool looked_up_ = false;
};

// Its parameter is "title|||||address".
class UrlIcon final : public KindIcon {
 public:
  UrlIcon(Properties& properties, const ItemRecord& item);
  const std::u16string& title() const { return title_; }
  const std::u16string& address() const { return address_; }

 protected:
  bool clicked() override;

 private:
  std::u16string title_;
  std::u16string address_;
};

}  // namespace lv
