#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velstora::cli {

enum class Align { Left, Right };

// A text table with a heading row: each column as wide as its widest cell on a terminal
// (full-width characters take two columns), two blanks between columns, no trailing blanks.
class TextTable {
 public:
  struct Column {
    std::string Heading;
    Align Alignment;
  };
  explicit TextTable(std::vector<Column> columns);

  // A row with one cell per column.
  void AddRow(std::vector<std::string> cells);
  void Print(std::ostream& out) const;

 private:
  std::vector<Column> FColumns;
  std::vector<std::vector<std::string>> FRows;
};

}  // namespace velstora::cli
