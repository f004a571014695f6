#include "platform/systemnames.h"

namespace velstora {

const char* HistoryPlaceText() {
  return "履歴は ${XDG_DATA_HOME:-~/.local/share}/velstora/ にあります\n"
         "（個数の設定: HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEB\\VELSTORA\\HISTORY の Generations）。\n";
}

const char* OutputEncodingText() {
  return "メッセージは標準エラー出力に、表と JSON と restore の結果は標準出力に UTF-8 で\n"
         "出力します。\n";
}

// The system's Qt: the package's copyright file says where its licence is.
const char* QtLicencePlaceText() {
  return "copyright ファイル";
}

}  // namespace velstora
