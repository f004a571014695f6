#pragma once

// The portable base's texts, as the stand-ins give them.
namespace basetexts {

inline constexpr const char* OutOfMemory = "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました";
inline constexpr const char* NotAnIntegerText = "'%s' は整数ではありません";

}  // namespace basetexts
