#include <string>

#include "cli/commands.h"
#include "cli/table.h"
#include "core/savelayout.h"
#include "platform/systemnames.h"

#ifndef VELSTORA_VERSION
#error "VELSTORA_VERSION is set by the build"
#endif

namespace velstora::cli {

void PrintHelp(std::ostream& out) {
  out << "velstora-cli: セーブデータ KOUKAI2.DAT を表示し、書き換えます。\n"
         "\n"
         "使い方:\n"
         "  velstora-cli show FILE [--slot N] [--character C] [--json]\n"
         "      キャラクターの属性を表で表示します (--json で JSON)。\n"
         "  velstora-cli set FILE --slot N --character C [--no-backup] FIELD=VALUE ...\n"
         "      属性を書き換えます。先に今の FILE を履歴 (history) とバックアップ (拡張子\n"
         "      .BAK) に写します。どちらにも写せないときは書き込みません (--no-backup を\n"
         "      付けると、バックアップを作らずに書き込みます。履歴には写せれば写します)。\n"
         "      VALUE は 10 進数か、$ などで始まる 16 進数で、-128 から 255 まで。\n"
         "      全角の数字、符号、＄、英字も半角と同じに読みます。\n"
         "  velstora-cli diff OLD NEW [--json]\n"
         "      二つのセーブデータの異なる属性を一覧にします。\n"
         "      属性以外で異なるバイトの数 (大きさの差を含む) も示します。\n"
         "      OLD と NEW には履歴の世代も指定できます: FILE@N (N は history の番号)、\n"
         "      FILE@original (最初の世代)。その名前のﾌｧｲﾙがあれば、そのﾌｧｲﾙです。\n"
         "  velstora-cli restore FILE [--from 番号|original]\n"
         "      FILE とそのバックアップを入れ替えます。もう一度実行すると元に戻ります。\n"
         "      --from: FILE を履歴のその番号 (history の番号) の内容に戻します\n"
         "      (original: 最初の世代)。FILE がなくなっていても戻せます。\n"
         "      戻す前の FILE も履歴に残るので、戻したことも元に戻せます。\n"
         "  velstora-cli history FILE [--json]\n"
         "      FILE の履歴 (書き換える前の内容) を新しい順に一覧にします: 番号、\n"
         "      その内容になった日時、大きさ、今の FILE と異なる属性の数。\n"
      << HistoryFolderText()
      << "      restore のたびに、その前の FILE を残します。original は velstora が初めて\n"
         "      書き換える前の内容で、消えることはありません。ほかは新しい 20 個を残します\n"
      << HistorySettingText()
      << "  velstora-cli --help | --version\n"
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
         "     数秒たってもﾌｧｲﾙを使っている)\n"
         "\n"
         "set と restore は、書き込むあいだ velstora 自身のロックをﾌｧｲﾙのフォルダーにかけ、\n"
         "velstora の書き込み同士が重ならないようにします。ゲームはロックを使いません。\n"
      << OutputEncodingText();
}

void PrintVersion(std::ostream& out) {
  out << "velstora-cli " << VELSTORA_VERSION << '\n';
}

}  // namespace velstora::cli
