/*
 * Lists the kept generations of one save as a table or as JSON. HistoryCommand first tries to read
 * the file as it is now, then has SaveHistory hand over each generation once and turns it into a
 * Row, counting differences where both sides can be compared. The printers run only after the
 * whole pass, so a failure of the history itself leaves out empty. Remarks and errors go to err,
 * which keeps JSON output parseable.
 */
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "cli/clierror.h"
#include "cli/commands.h"
#include "cli/compare.h"
#include "cli/messages.h"
#include "cli/savefile.h"
#include "cli/table.h"
#include "core/history.h"
#include "core/messages.h"
#include "core/savelayout.h"
#include "platform/localtime.h"
#include "platform/nameexists.h"

namespace velstora::cli {
namespace {

struct Row {
  Generation Info;
  std::optional<std::size_t> Differing;  // attribute bytes unlike the file now, when known
};

// Local time: "2026-12-20 11:30:05", or for scripts "2026-12-20T11:30:05+09:00".
std::string ShownTime(const FileTime& time, bool iso) {
  const auto local = ToLocalTime(time.Seconds);
  // A time that cannot be converted shows as "?", in JSON too, so a script must expect it there.
  if (!local) return "?";
  char text[64];
  std::strftime(text, sizeof text, iso ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d %H:%M:%S", &local->Fields);
  std::string result = text;
  if (!iso) return result;
  const long offset = local->UtcOffsetSeconds;
  // The sign is taken off before dividing, so that hours and minutes both print without one:
  // -12600 seconds gives 210 minutes and "-03:30".
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return result + text;
}

void PrintTable(const std::vector<Row>& rows, std::ostream& out) {
  TextTable table({{NumberHeading, Align::Right},
                   {TimeHeading, Align::Left},
                   {SizeHeading, Align::Right},
                   {DifferingHeading, Align::Right},
                   {"", Align::Left}});
  for (const auto& row : rows)
    table.AddRow({std::to_string(row.Info.Number), ShownTime(row.Info.Modified, false),
                  std::to_string(row.Info.Size),
                  row.Differing ? std::to_string(*row.Differing) : "-",
                  row.Info.Original ? OriginalMark : ""});
  table.Print(out);
}

void PrintJson(const std::vector<Row>& rows, std::ostream& out) {
  out << '[';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    // The time goes in without escaping because ShownTime yields only digits, punctuation and "T",
    // or "?".
    out << (i ? ",\n  " : "\n  ") << "{\"number\": " << row.Info.Number << ", \"time\": \""
        << ShownTime(row.Info.Modified, true) << "\", \"size\": " << row.Info.Size
        << ", \"differing\": " << (row.Differing ? std::to_string(*row.Differing) : "null")
        << ", \"original\": " << (row.Info.Original ? "true" : "false") << '}';
  }
  // With no rows the bracket closes at once, giving "[]" on one line.
  out << (rows.empty() ? "]\n" : "\n]\n");
}

}  // namespace

int HistoryCommand(const CommandLine& line, const CommandIo& io) {
  std::ostream& out = io.Out;
  std::ostream& err = io.Err;
  const std::string& name = line.Files[0];
  const SaveHistory history(name);
  // The file now, to count what differs; a save that is gone or broken still has its history.
  std::optional<std::vector<uint8_t>> now;
  std::string notCompared;
  try {
    // ReadFile also refuses a file too short to be a save, so now is set only when there is
    // something to compare.
    now = ReadFile(name).Bytes;
  } catch (const InputError& e) {
    notCompared = SubstituteArg(NotComparedText, e.what());
  }

  // Every generation read once, in one pass over the history.
  int code = ExitOk;
  std::vector<Row> rows;
  const HistoryStatus status = history.ReadEach([&](const ReadResult& read) {
    Row row{read.Info, std::nullopt};
    if (!read.Ok()) {
      // A generation that is not what was kept is a failure of the history, not of the words.
      err << read.Text << '\n';
      // The pass goes on after a bad generation: it still gets a row without a count, and the
      // command ends with this code after printing the rest.
      code = ExitWrite;
    } else if (now && static_cast<int64_t>(read.Bytes.size()) >= MinimumSaveSize) {
      row.Differing = Compare(read.Bytes, *now).Changes.size();
    }
    rows.push_back(row);
  });
  if (!status.Ok()) throw InputError(status.Text);
  // An empty history is an error only when the file is missing too; an existing file without one
  // ends in ExitOk.
  if (rows.empty() && !NameExists(name)) throw InputError(SubstituteArg(NoFileNoHistoryText, name));
  if (!rows.empty() && !notCompared.empty()) err << notCompared << '\n';

  if (line.Json) {
    PrintJson(rows, out);
  } else if (rows.empty()) {
    err << SubstituteArg(NoHistoryText, name) << '\n';
  } else {
    PrintTable(rows, out);
  }
  return code;
}

}  // namespace velstora::cli
