// The icons that stand for something outside the launcher: a program
// shortcut, a settings applet, a file and a web address. Programs and applets
// the skin knows by name show the skin's picture for them; the others show
// the system icon in "iconnode" once the document's icon list has it.
#pragma once

#include "home/icons/kind_icon.h"

namespace lv {

class SystemIconElement;

class LinkIcon final : public KindIcon {
 public:
  LinkIcon(Properties& properties, const ItemRecord& item);
  SystemIconElement& icon_node() const { return *icon_node_; }

 private:
  SystemIconElement* icon_node_ = nullptr;
};

// Built on the skin node "LinkIcon"; saves its applet reference.
class SettingIcon final : public KindIcon {
 public:
  SettingIcon(Properties& properties, const ItemRecord& item);
  SystemIconElement& icon_node() const { return *icon_node_; }

 private:
  SystemIconElement* icon_node_ = nullptr;
};

class FileIcon final : public KindIcon {
 public:
  FileIcon(Properties& properties, const ItemRecord& item);
  SystemIconElement& icon_node() const { return *icon_node_; }

 private:
  SystemIconElement* icon_node_ = nullptr;
};

// Its parameter is "title|||||address".
class UrlIcon final : public KindIcon {
 public:
  UrlIcon(Properties& properties, const ItemRecord& item);
  const std::u16string& title() const { return title_; }
  const std::u16string& address() const { return address_; }

 private:
  std::u16string title_;
  std::u16string address_;
};

}  // namespace lv
