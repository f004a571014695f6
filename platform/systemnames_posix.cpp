#include "platform/systemnames.h"

namespace velstora {

const char* HistoryFolderText() {
  return "      履歴は ${XDG_DATA_HOME:-~/.local/share}/velstora/ にあり、書き込みや\n";
}

const char* HistorySettingText() {
  return "      (設定 HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\HISTORY の Generations)。\n";
}

const char* OutputEncodingText() {
  return "メッセージは標準エラー出力に、表と JSON は標準出力に UTF-8 で出力します。\n";
}

}  // namespace velstora
