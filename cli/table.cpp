/*
 * Collects rows and prints them in aligned columns. Print measures the heading and cells of each
 * column first, then writes every line through one lambda, using terminal columns and not bytes as
 * the unit.
 */
#include "cli/table.h"

#include <algorithm>
#include <cassert>

#include "cli/textwidth.h"

namespace velstora::cli {

TextTable::TextTable(std::vector<Column> columns) : FColumns(std::move(columns)) {}

void TextTable::AddRow(std::vector<std::string> cells) {
  assert(cells.size() == FColumns.size());
  // With NDEBUG the assert is gone; this still keeps Print's indexes in range.
  cells.resize(FColumns.size());
  FRows.push_back(std::move(cells));
}

void TextTable::Print(std::ostream& out) const {
  std::vector<std::size_t> widths;
  for (const auto& column : FColumns) widths.push_back(DisplayWidth(column.Heading));
  for (const auto& row : FRows)
    for (std::size_t i = 0; i < row.size(); ++i)
      widths[i] = std::max(widths[i], DisplayWidth(row[i]));

  const auto line = [&](const auto& cellAt) {
    std::string text;
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
      const std::string& cell = cellAt(i);
      // Never below zero, which would wrap: the width is the largest in the column, this cell
      // included.
      const std::string pad(widths[i] - DisplayWidth(cell), ' ');
      if (i > 0) text += "  ";
      text += FColumns[i].Alignment == Align::Right ? pad + cell : cell + pad;
    }
    // For an all-blank line npos + 1 is 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    out << text << '\n';
  };
  line([&](std::size_t i) -> const std::string& { return FColumns[i].Heading; });
  for (const auto& row : FRows) line([&](std::size_t i) -> const std::string& { return row[i]; });
}

}  // namespace velstora::cli
