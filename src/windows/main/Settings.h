#pragma once
// The names of the program's values in the settings store, each spelled once for its reads
// and its writes.

#include <QLatin1String>

namespace SettingKey {
inline constexpr QLatin1String ProjectDir("path");
inline constexpr QLatin1String NodeIndex("index2");
inline constexpr QLatin1String NodeName("FileName");
inline constexpr QLatin1String Left("formDiziv_Left");
inline constexpr QLatin1String Top("formDiziv_top");
inline constexpr QLatin1String TreeWidth("formDiziv_tree_width");
inline constexpr QLatin1String Width("formDiziv_width");
inline constexpr QLatin1String Height("formDiziv_height");
inline constexpr QLatin1String Redraw("Redraw");
inline constexpr QLatin1String Admin("Admin");
inline constexpr QLatin1String ShowDirForm("ShowDirForm");
inline constexpr QLatin1String ShowWordsForm("ShowWordsForm");
inline constexpr QLatin1String SearchWords1("SearchWords1");
inline constexpr QLatin1String SearchWords2("SearchWords2");
}  // namespace SettingKey
