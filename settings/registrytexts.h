#pragma once

// The registry's failure texts, the same for every store; "%s" is the value's name.
namespace velstora {

inline constexpr const char* NoKeyOpenText = "キーが開かれていません";
inline constexpr const char* CannotReadValueText = "'%s' のデータを取得できません";
inline constexpr const char* WrongValueTypeText = "'%s' のデータ型が正しくありません";
inline constexpr const char* CannotWriteValueText = "'%s' のデータを設定できません";

}  // namespace velstora
