#include <algorithm>
#include <string>
#include <string_view>

#include "base/exceptions.h"
#include "base/version.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/table.h"
#include "core/savelayout.h"
#include "platform/systemnames.h"

namespace velstora::cli {

void PrintHelp(std::ostream& out) {
  out << "velstora-cli: セーブデータ KOUKAI2.DAT を表示し、書き換えます。\n"
         "\n"
         "使い方:\n";
  for (const Command& command : Commands()) {
    out << "  velstora-cli " << command.Name << ' ' << command.Synopsis << '\n';
    const std::string help =
        SubstituteArg(command.Help, command.SystemHelp ? command.SystemHelp() : "");
    for (std::string_view rest = help; !rest.empty();) {
      const std::size_t end = std::min(rest.find('\n'), rest.size() - 1) + 1;
      out << "      " << rest.substr(0, end);
      rest.remove_prefix(end);
    }
  }
  out << "  velstora-cli --help | --version\n"
         "\n"
         "N: セーブ番号 1 から 10\n"
         "C: キャラクター 1 から 6 またはタブの名前:";
  for (std::size_t c = 0; c < CharacterCaptions.size(); ++c)
    out << ' ' << c + 1 << '=' << CharacterCaptions[c];
  out << "\nFIELD: 項目の名前または英字の名前:\n";
  TextTable fields({{"  名前", Align::Left}, {"英字の名前", Align::Left}});
  for (const auto& field : SheetFields)
    fields.AddRow({std::string("  ") + field.Caption, field.Key});
  fields.Print(out);
  out << "  (航海ﾚﾍﾞﾙ と 戦術ﾚﾍﾞﾙ は 航海レベル、戦術レベル とも書けます)\n"
         "\n"
         "終了コード:\n"
         "  0  成功 (diff: 異なる属性なし)\n"
         "  1  diff: 異なる属性あり\n"
         "  2  使い方または入力の誤り (何も書き込みません)\n"
         "  3  書き込みの失敗、または書き込みを取りやめた (読み込んだ後に他のプログラムが\n"
         "     ﾌｧｲﾙを変更した、バックアップも履歴も作れない、velstora の別の書き込みが\n"
         "     数秒たってもﾌｧｲﾙを使っている)、履歴の世代が読めないか壊れている\n"
         "\n"
         "set と restore は、書き込むあいだ velstora 自身のロックをﾌｧｲﾙのフォルダーにかけ、\n"
         "velstora の書き込み同士が重ならないようにします。ゲームはロックを使いません。\n"
      << OutputEncodingText();
}

void PrintVersion(std::ostream& out) {
  out << "velstora-cli " << VersionText << '\n';
}

}  // namespace velstora::cli
