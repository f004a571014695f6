#include "platform/systemnames.h"

namespace velstora {

const char* HistoryFolderText() {
  return "      履歴は %LOCALAPPDATA%\\velstora\\ にあり、書き込みや\n";
}

// The real registry, per user; a value under HKEY_LOCAL_MACHINE is not read.
const char* HistorySettingText() {
  return "      (レジストリ HKEY_CURRENT_USER\\Software\\ZEB\\VELSTORA\\HISTORY の\n"
         "      REG_DWORD 値 Generations)。\n";
}

const char* OutputEncodingText() {
  return "メッセージは標準エラー出力に、表と JSON は標準出力に出力します。コンソールには\n"
         "そのまま表示し、ファイルやパイプにはコンソールのコード ページ (シフト JIS など) で\n"
         "書きます。JSON はいつも UTF-8 です。環境変数 VELSTORA_UTF8=1 を設定すると、\n"
         "ファイルやパイプにもすべて UTF-8 で書きます。\n";
}

}  // namespace velstora
