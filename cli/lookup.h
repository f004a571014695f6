#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The user's words for a record and its fields, turned into what the save layout numbers.
// Each throws InputError naming the word when it names nothing.
namespace velstora::cli {

// "1" ... "10" as the window's radio buttons read (full-width digits too): the slot 0 ... 9.
int32_t ParseSlot(const std::string& word);

// "1" ... "6" (full-width digits too), or a tab caption ("ジョアン" ... "アル"): the character
// 0 ... 5.
int32_t ParseCharacter(const std::string& word);

// A field's label caption or its ASCII key: its place in SheetFields. "航海レベル" and
// "戦術レベル" name the captions that end in half-width katakana.
std::size_t FindField(const std::string& word);

// A value as the boxes take it (trimmed, decimal or hexadecimal through StrToInt), refused
// outside -128 ... 255, where its low 8 bits would not be what was typed. The field's caption
// leads the message.
uint8_t ParseValue(std::size_t field, const std::string& text);

}  // namespace velstora::cli
