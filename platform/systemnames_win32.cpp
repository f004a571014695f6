#include "platform/systemnames.h"

namespace velstora {

// The real registry, per user; a value under HKEY_LOCAL_MACHINE is not read.
const char* HistoryPlaceText() {
  return "履歴は %LOCALAPPDATA%\\velstora\\ にあります（個数の設定: レジストリ\n"
         "HKEY_CURRENT_USER\\Software\\ZEB\\VELSTORA\\HISTORY の REG_DWORD 値 Generations）。\n";
}

const char* OutputEncodingText() {
  return "メッセージは標準エラー出力に、表と JSON と restore の結果は標準出力に出力します。\n"
         "コンソールにはそのまま表示し、ファイルやパイプにはコンソールのコード ページ\n"
         "（シフト JIS など）で書きます。JSON はいつも UTF-8 です。環境変数 VELSTORA_UTF8=1 を\n"
         "設定すると、ファイルやパイプにもすべて UTF-8 で書きます。\n";
}

// Qt's DLLs beside the program, their licences in the folder beside them.
const char* QtLicencePlaceText() {
  return "licenses フォルダー";
}

}  // namespace velstora
