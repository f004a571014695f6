#include "cli/commands.h"

#include <array>

#include "platform/systemnames.h"

namespace velstora::cli {
namespace {

enum OptionBit : unsigned {
  SlotBit = 1u << 0,
  CharacterBit = 1u << 1,
  JsonBit = 1u << 2,
  NoBackUpBit = 1u << 3,
  FromBit = 1u << 4,
};

constexpr std::array OptionTable{
    Option{"--slot", SlotBit, nullptr, &CommandLine::Slot},
    Option{"--character", CharacterBit, nullptr, &CommandLine::Character},
    Option{"--json", JsonBit, &CommandLine::Json, nullptr},
    Option{"--no-backup", NoBackUpBit, &CommandLine::NoBackUp, nullptr},
    Option{"--from", FromBit, nullptr, &CommandLine::From},
};

// In the order --help lists them.
constexpr std::array CommandTable{
    Command{"show", "FILE [--slot N] [--character C] [--json]",
            "キャラクターの属性を表で表示します (--json で JSON)。\n",
            SlotBit | CharacterBit | JsonBit, 1, false, ShowCommand},
    Command{"set", "FILE --slot N --character C [--no-backup] FIELD=VALUE ...",
            "属性を書き換えます。先に今の FILE を履歴 (history) とバックアップ (拡張子\n"
            ".BAK) に写します。どちらにも写せないときは書き込みません (--no-backup を\n"
            "付けると、バックアップを作らずに書き込みます。履歴には写せれば写します)。\n"
            "VALUE は 10 進数か、$ などで始まる 16 進数で、-128 から 255 まで。\n"
            "全角の数字、符号、＄、英字も半角と同じに読みます。\n",
            SlotBit | CharacterBit | NoBackUpBit, 1, true, SetCommand},
    Command{"diff", "OLD NEW [--json]",
            "二つのセーブデータの異なる属性を一覧にします。\n"
            "属性以外で異なるバイトの数 (大きさの差を含む) も示します (--json では\n"
            "other_bytes、old_size、new_size)。\n"
            "OLD と NEW には履歴の世代も指定できます: FILE@N (N は history の番号)、\n"
            "FILE@original (最初の世代)。その名前のﾌｧｲﾙがあれば、そのﾌｧｲﾙです。\n",
            JsonBit, 2, false, DiffCommand},
    Command{"restore", "FILE [--from 番号|original]",
            "FILE とそのバックアップを入れ替えます。もう一度実行すると元に戻ります。\n"
            "--from: FILE を履歴のその番号 (history の番号) の内容に戻します\n"
            "(original: 最初の世代)。FILE がなくなっていても戻せます。\n"
            "戻す前の FILE も履歴に残るので、戻したことも元に戻せます。\n",
            FromBit, 1, false, RestoreCommand},
    Command{"history", "FILE [--json]",
            "FILE の履歴 (書き換える前の内容) を新しい順に一覧にします: 番号、\n"
            "その内容になった日時、大きさ、今の FILE と異なる属性の数。\n"
            "書き込みや restore のたびに、その前の FILE を残します。original は velstora が\n"
            "初めて書き換える前の内容で、消えることはありません。ほかは FILE が最後にその\n"
            "内容だった時の新しい 20 個を残します。\n"
            "%s",
            JsonBit, 1, false, HistoryCommand, HistoryPlaceText},
};

}  // namespace

std::span<const Command> Commands() {
  return CommandTable;
}

std::span<const Option> Options() {
  return OptionTable;
}

const Command* CommandNamed(std::string_view name) {
  for (const Command& command : CommandTable)
    if (command.Name == name) return &command;
  return nullptr;
}

const Option* OptionNamed(std::string_view name) {
  for (const Option& option : OptionTable)
    if (option.Name == name) return &option;
  return nullptr;
}

}  // namespace velstora::cli
