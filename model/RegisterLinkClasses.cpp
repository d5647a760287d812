/*
 * Registers the link, thing and group classes, then sets up the default and big text styles
 * through SetUpStyle. A style whose saved setting loads is kept; otherwise it is read from its
 * resource and saved back. The default style is set on the port and its font metrics recorded
 * before the system font is reselected. The save-format flag is then lowered to 0.
 */
#include "RegisterLinkClasses.h"

#include "ClassRegistry.h"
#include "Fonts.h"
#include "TFourCC.h"
#include "TGroup.h"
#include "TThing.h"

namespace {

// A style from the profile setting, else from the resource, saved back.
void SetUpStyle(bool (*load)(), TextStyle& style, uint32_t type, int16_t id, void (*save)()) {
  if (load()) return;
  GetTextStyleResource(style, type, id);
  save();
}

}  // namespace

void RegisterLinkClasses() {
  RegisterClass<TNamedLink>("TNamedLink", FourCC("name"));
  RegisterClass<TLink>("TLink", FourCC("unrc"));
  RegisterClass<TThing>("TThing", FourCC("Ting"));
  RegisterClass<TSingleStyleLink>("TSingleStyleLink", kSingleStyleLinkCode);
  RegisterClass<TGroup>("TGroup", FourCC("grup"));

  SetUpStyle(LoadDefaultFontSetting, gDefaultTextStyle, FourCC("dfft"), kDefaultStyleResource, SaveDefaultFontSetting);
  SetPortTextStyle(&gDefaultTextStyle);
  GetStyleFontInfo(gDefaultTextStyle, DefaultStyleFontInfo());
  SelectSystemFont();
  SetUpStyle(LoadBigFontSetting, gBigTextStyle, FourCC("mcft"), kBigStyleResource, SaveBigFontSetting);
  SetSaveFormatFlag(0);
}
